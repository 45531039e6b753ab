#pragma once

#include <string>

class QWidget;

// The login captcha of a site, asked as a browser's login form asks it: the picture the
// site sent, a box for its code, 确定 and 取消. siteText: the site's row (GBK); picture:
// the image file's bytes. Returns the code typed (GBK), "" when cancelled or left empty.
std::string AskCaptchaCode(QWidget* owner, const std::string& siteText, const std::string& picture);

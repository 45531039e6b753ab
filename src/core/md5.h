#pragma once

#include <string>
#include <string_view>

// The MD5 digest of `bytes` as 32 lowercase hex digits, as PHP's md5() gives it. emlog pro
// signs its REST API requests with it; it is no protection of anything here.
std::string Md5Hex(std::string_view bytes);

#include "core/platform/file_owner.h"

namespace platform {

// An administrator's files are no lock-out there: the owner keeps full control of their
// own folder, whoever created a file in it.
std::string ForeignOwner(std::string_view) {
    return {};
}

}  // namespace platform

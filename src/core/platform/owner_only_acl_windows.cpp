/*
 * Builds and inspects Windows access lists that open password files only to the current user and
 * SYSTEM. BuildOwnerOnlyAcl assembles a two-entry list from the token's user SID and the
 * well-known SYSTEM SID. OwnerOnlyAttributes wraps that list in a protected descriptor for
 * creating files, and MakeOwnerOnly applies it to an existing file. GrantsOtherUsers scans a
 * file's list for allow entries that name broad user groups.
 */
#include "core/platform/owner_only_acl_windows.h"

#include <aclapi.h>

#include <cstring>
#include <vector>

namespace platform::acl {
namespace {

// The current user's SID, from the process token.
std::vector<unsigned char> UserSid() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    std::vector<unsigned char> sid;
    if (size && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        const PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
        // The SID is copied out so it outlives the token buffer; an empty vector means failure.
        sid.assign(static_cast<unsigned char*>(user),
                   static_cast<unsigned char*>(user) + ::GetLengthSid(user));
    }
    ::CloseHandle(token);
    return sid;
}

std::vector<unsigned char> WellKnownSid(WELL_KNOWN_SID_TYPE type) {
    // SECURITY_MAX_SID_SIZE fits any SID; the vector is then cut to the actual length.
    std::vector<unsigned char> sid(SECURITY_MAX_SID_SIZE);
    DWORD size = static_cast<DWORD>(sid.size());
    if (!::CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
    sid.resize(size);
    return sid;
}

// An access list of two entries: full control for the user and for SYSTEM. Written into
// `out` (which must outlive its use); nullptr on failure.
PACL BuildOwnerOnlyAcl(std::vector<unsigned char>& out) {
    const auto user = UserSid();
    const auto system = WellKnownSid(WinLocalSystemSid);
    if (user.empty() || system.empty()) return nullptr;
    // The size is the header plus two entries plus both SIDs; the entry struct already counts the
    // SID's first DWORD, so the size errs on the large side.
    const DWORD size = static_cast<DWORD>(sizeof(ACL) + 2 * sizeof(ACCESS_ALLOWED_ACE) +
                                          user.size() + system.size());
    out.assign(size, 0);
    auto* list = reinterpret_cast<PACL>(out.data());
    // Both entries inherit to files and subfolders, so a folder given this list passes it on to
    // what is created inside.
    const DWORD inherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    if (!::InitializeAcl(list, size, ACL_REVISION) ||
        !::AddAccessAllowedAceEx(list, ACL_REVISION, inherit, GENERIC_ALL,
                                 const_cast<unsigned char*>(user.data())) ||
        !::AddAccessAllowedAceEx(list, ACL_REVISION, inherit, GENERIC_ALL,
                                 const_cast<unsigned char*>(system.data())))
        return nullptr;
    return list;
}

}  // namespace

OwnerOnly OwnerOnlyAttributes() {
    OwnerOnly result;
    std::vector<unsigned char> list;
    const PACL acl = BuildOwnerOnlyAcl(list);
    if (!acl) return result;
    // One block: the descriptor, then the list it points to.
    result.storage = std::make_unique<unsigned char[]>(sizeof(SECURITY_DESCRIPTOR) + list.size());
    auto* descriptor = reinterpret_cast<SECURITY_DESCRIPTOR*>(result.storage.get());
    auto* copy = reinterpret_cast<PACL>(result.storage.get() + sizeof(SECURITY_DESCRIPTOR));
    std::memcpy(copy, list.data(), list.size());
    if (!::InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !::SetSecurityDescriptorDacl(descriptor, TRUE, copy, FALSE) ||
        !::SetSecurityDescriptorControl(descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
        // Cleared storage makes get() return nullptr, which tells the caller that no descriptor
        // could be built.
        result.storage.reset();
        return result;
    }
    result.attributes.nLength = sizeof result.attributes;
    result.attributes.lpSecurityDescriptor = descriptor;
    result.attributes.bInheritHandle = FALSE;
    return result;
}

bool MakeOwnerOnly(const std::filesystem::path& file) {
    std::vector<unsigned char> list;
    const PACL acl = BuildOwnerOnlyAcl(list);
    if (!acl) return false;
    std::wstring name = file.wstring();
    // PROTECTED_DACL_SECURITY_INFORMATION drops the entries inherited from the parent, leaving
    // only the two built above.
    return ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                   DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                   nullptr, nullptr, acl, nullptr) == ERROR_SUCCESS;
}

bool GrantsOtherUsers(const std::filesystem::path& path, ACCESS_MASK rights) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring name = path.wstring();
    if (::GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return true;
    std::vector<std::vector<unsigned char>> groups;
    for (const WELL_KNOWN_SID_TYPE group :
         {WinWorldSid, WinAuthenticatedUserSid, WinBuiltinUsersSid, WinInteractiveSid})
        if (auto sid = WellKnownSid(group); !sid.empty()) groups.push_back(std::move(sid));
    // No list at all lets everyone in. Each entry that allows one of the groups any of the
    // rights on the object itself counts; an entry denying them is not weighed against it,
    // so the answer errs towards "open".
    bool granted = dacl == nullptr;
    for (DWORD i = 0; !granted && dacl && i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!::GetAce(dacl, i, &entry)) continue;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        // Only allow entries that apply to the object itself are weighed; inherit-only ones affect
        // its children alone.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
            continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        if ((allowed->Mask & rights) == 0) continue;
        const PSID sid = &allowed->SidStart;
        for (auto& group : groups)
            if (::EqualSid(sid, group.data())) granted = true;
    }
    ::LocalFree(descriptor);
    return granted;
}

}  // namespace platform::acl

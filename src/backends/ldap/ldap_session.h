#pragma once
// The directory session over the system's LDAP client (wldap32, its wide functions), and the
// domain controller of this machine's domain (DsGetDcName).
#include <memory>

#include "net/directory_session.h"

namespace tallix::backends {

std::unique_ptr<net::DirectorySession> MakeLdapSession();

}  // namespace tallix::backends

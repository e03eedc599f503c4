/*
 * Tells folder homes from server URIs and gives the name for either.
 */
#include "platform/home.h"

#include "platform/pgconn.h"
#include "platform/server_files.h"
#include "platform/tablestore.h"

namespace home {

std::string Use(std::string_view value) {
  std::string home(value);
  if (!pg::IsServerUri(home)) {
    if (!home.empty() && home.back() == '/') home.pop_back();
    return home;
  }
  // Both registrations need the full URI; the name returned comes from the second.
  store::RegisterServerHome(home);
  return fs::RegisterServerHome(home);
}

}  // namespace home

// Where a home lives: a folder, or a PostgreSQL database named by a
// postgresql:// (or postgres://) URI. Only the platform tells them apart: the
// program names the home, and builds every path in it, from what Use gives.
#pragma once

#include <string>
#include <string_view>

namespace home {

// The name of the home as the program uses it. A folder keeps its name, less
// one trailing "/". A server URI is registered with the table store and the
// file calls, so that the paths under it reach the server, and its name is
// the URI without its password: no message can show that.
std::string Use(std::string_view value);

}  // namespace home

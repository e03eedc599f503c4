// What the workstation workers share: a text printed on one line, its CR and
// LF shown as \r and \n, so a test reads every reply line by line.
#pragma once

#include <string>

inline std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

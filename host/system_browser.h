#pragma once
// Opening a web page in the desktop's own browser. The address comes from settings and from
// the server's texts, so it is checked to be a plain http(s) address first and handed to
// xdg-open as one argument, with no shell in between.

#include <string>
#include <string_view>

namespace host {

// "http://" or "https://" (any case), a host, and nothing that is not printable ASCII.
bool isWebAddress(std::string_view address);

// Starts xdg-open for the address without waiting for it; false when the address is not a
// web address or xdg-open could not be started.
bool openInSystemBrowser(const std::string& address);

}  // namespace host

#pragma once

#include <string>

namespace fotorake
{

// Checks a start address given on the command line before it reaches a task or a transfer: http, https or
// ftp, with a host and, when one is written, a port from 1 to 65535, readable as a browser reads it.
// Empty when the address is usable, and `url` is then written as the address is asked for; else a
// message that names what is wrong with it.
[[nodiscard]] std::string CheckUrlArgument(std::string& url);
// The same for a task's starting address, which must also fit the task record's address field whole: a
// cut address would be another address.
[[nodiscard]] std::string CheckTaskUrlArgument(std::string& url);

// True when the text is written as an address ("scheme://..."), so that a command taking a file or an
// address knows which one it was given.
[[nodiscard]] bool LooksLikeUrl(const std::string& text);

} // namespace fotorake

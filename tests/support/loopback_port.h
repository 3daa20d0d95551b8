#pragma once

namespace fotorake
{

// A port on 127.0.0.1 that was free a moment ago: the kernel's pick for a socket bound and closed at
// once. Throws when there is none.
[[nodiscard]] int FreeLoopbackPort();
// Whether something accepts connections on 127.0.0.1 at this port.
[[nodiscard]] bool LoopbackAccepts(int port);

} // namespace fotorake

#pragma once

#include <chrono>
#include <cstddef>

namespace fotorake
{

// The limits the helpers (fotorake-scriptbox, fotorake-decoder) put on themselves. Code from strangers
// runs in those processes, or strangers' bytes reach libraries there, so whatever that code could reach
// the process must not have.

// Closes every descriptor inherited past standard input, output and error; forbids core files and any
// gain of privileges.
void EnterSandbox();
// Once the runtime is warm: no more than `newDescriptors` descriptors can be opened at once beyond
// standard input, output and error (what the helper's filter lets it make; none: no file, socket or pipe),
// and the address space is capped. A sanitizer build keeps a few descriptors for the sanitizers' own runtime and
// no address-space cap: AddressSanitizer's shadow memory reserves terabytes of it. Its memory limit is the
// watchdog's watch on resident memory.
[[nodiscard]] bool LockDown(std::size_t addressSpaceBytes, unsigned newDescriptors = 0);
// The kernel ends the helper when the next document or picture uses more than this much processor time.
void LimitProcessorTime(std::chrono::seconds forNextItem);
// Whether this is a build with AddressSanitizer and UndefinedBehaviorSanitizer.
[[nodiscard]] bool SanitizerBuild();

} // namespace fotorake

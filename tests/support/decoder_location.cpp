// Points the test programs, and the programs they start, at the build's fotorake-decoder, unless the
// environment names one already. (ctest's one environment property per test holds the other helpers.)
#include <cstdlib>

namespace
{
const bool kDecoderNamed = setenv("FOTORAKE_DECODER", FOTORAKE_TEST_DECODER, 0) == 0;
} // namespace

#pragma once
// The engine's global session for tests, open on a database folder of the test
// program's own.

namespace testsupport {

// Opens the session once per test program. Other tests of the same program may
// have let the engine go: it is then loaded and started again, and ended before
// the engine library's own teardown at exit. False when it cannot be opened.
bool OpenDbSession();

} // namespace testsupport

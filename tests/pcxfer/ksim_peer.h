// Moved to tests/support/ksim_process.h and tests/support/scratch_dir.h;
// this forward stays only until the tests that include it have moved.
#pragma once

#include "tests/support/ksim_process.h"
#include "tests/support/scratch_dir.h"

namespace pcxfer::test {
using testsupport::KsimPeer;
using testsupport::ScratchDir;
} // namespace pcxfer::test

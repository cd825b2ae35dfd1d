// Moved to tests/support/ksim_process.cpp (linked to every test).

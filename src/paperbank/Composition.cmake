# Composition by strategy: the exact composer solves a strategy as an integer programme with COIN-OR CBC
# (coinor-libcbc-dev), linked in process. Only CbcMipSolver.cpp includes its headers.
pkg_check_modules(CBC REQUIRED IMPORTED_TARGET cbc)
target_link_libraries(korvo_paperbank PRIVATE PkgConfig::CBC)

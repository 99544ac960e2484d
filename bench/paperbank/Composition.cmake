# Composition by strategy on synthetic pools (whole-program timings, with the cbc command as reference)
# and automatic composition from 2,000 leaf folders on both engines.
add_executable(bench_compose bench_compose.cpp SyntheticPool.h)
target_link_libraries(bench_compose PRIVATE korvo_paperbank)
add_executable(bench_compose_automatic bench_compose_automatic.cpp)
target_link_libraries(bench_compose_automatic PRIVATE korvo_paperbank benchmark::benchmark)

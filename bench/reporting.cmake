# The report engine's bench: the sample listing generated to PDF at 10000 and
# 100000 rows (rows per second, the 100k/10k time ratio, peak memory).
add_executable(bench_reporting ${CMAKE_CURRENT_LIST_DIR}/bench_reporting.cpp)
target_link_libraries(bench_reporting PRIVATE korva_fixtures_reporting korva_reporting korvadb korva_demo benchmark::benchmark Qt6::Widgets)
target_compile_definitions(bench_reporting PRIVATE KORVA_BENCH_DIR="${CMAKE_CURRENT_BINARY_DIR}")

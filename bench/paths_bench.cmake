# The path search's peer: the Boost Graph Library's A* (header-only, libboost-graph-dev).
find_package(Boost 1.74 REQUIRED CONFIG)
target_link_libraries(paths_bench PRIVATE Boost::headers)

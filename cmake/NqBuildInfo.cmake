# The version number and the short source revision. The revision is read again at
# every build (NqBuildInfoStamp.cmake), so it follows commits in incremental builds;
# the file is rewritten only when it changes, so an unchanged revision rebuilds nothing.
set(NQ_VERSION "${PROJECT_VERSION}")
set(NQ_BUILD_INFO_STAMP "${CMAKE_CURRENT_LIST_DIR}/NqBuildInfoStamp.cmake")

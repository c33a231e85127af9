# The directory reader (portable: it speaks to the LDAP client through DirectorySession). The
# native build walks no src/net, so src/ctl includes this file; src/net may include it too:
# the guard defines the target once.
include_guard(GLOBAL)

add_library(tallix_directory STATIC ${CMAKE_CURRENT_LIST_DIR}/directory_reader.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/directory_source.cpp)
tallix_layer_include_root(tallix_directory net)
target_link_libraries(tallix_directory PUBLIC tallix_base)

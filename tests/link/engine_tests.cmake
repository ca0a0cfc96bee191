# The serial port and the link engine, over real pseudo-terminals.
add_executable(korva_link_engine_tests
  ${CMAKE_CURRENT_LIST_DIR}/PtyPair.h
  ${CMAKE_CURRENT_LIST_DIR}/DeviceLinkTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SerialPortTest.cpp
)
target_link_libraries(korva_link_engine_tests PRIVATE korva_link GTest::gtest GTest::gtest_main)
gtest_discover_tests(korva_link_engine_tests DISCOVERY_TIMEOUT 60)

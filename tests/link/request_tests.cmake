# The request model and the request kinds: plain C++, no toolkit.
add_executable(korva_request_tests
  ${CMAKE_CURRENT_LIST_DIR}/RequestModelTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RequestKindsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PollingRequestsTest.cpp
)
target_link_libraries(korva_request_tests PRIVATE korva_link korva_test_support GTest::gtest_main)
gtest_discover_tests(korva_request_tests DISCOVERY_TIMEOUT 60)

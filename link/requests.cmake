# The request kinds: one class per protocol request the panel issues or listens for.
target_sources(korva_link PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ChecksumRequest.cpp ${CMAKE_CURRENT_LIST_DIR}/ChecksumRequest.h
  ${CMAKE_CURRENT_LIST_DIR}/DateTimeRequest.cpp ${CMAKE_CURRENT_LIST_DIR}/DateTimeRequest.h
  ${CMAKE_CURRENT_LIST_DIR}/ErrorRequest.cpp ${CMAKE_CURRENT_LIST_DIR}/ErrorRequest.h
  ${CMAKE_CURRENT_LIST_DIR}/LevelRequest.cpp ${CMAKE_CURRENT_LIST_DIR}/LevelRequest.h
  ${CMAKE_CURRENT_LIST_DIR}/RemoteRequest.cpp ${CMAKE_CURRENT_LIST_DIR}/RemoteRequest.h
  ${CMAKE_CURRENT_LIST_DIR}/RequestSet.cpp ${CMAKE_CURRENT_LIST_DIR}/RequestSet.h
  ${CMAKE_CURRENT_LIST_DIR}/StatusRequest.cpp ${CMAKE_CURRENT_LIST_DIR}/StatusRequest.h
  ${CMAKE_CURRENT_LIST_DIR}/TimerRequest.cpp ${CMAKE_CURRENT_LIST_DIR}/TimerRequest.h
  ${CMAKE_CURRENT_LIST_DIR}/VersionRequest.cpp ${CMAKE_CURRENT_LIST_DIR}/VersionRequest.h
  ${CMAKE_CURRENT_LIST_DIR}/WindowRequests.cpp ${CMAKE_CURRENT_LIST_DIR}/WindowRequests.h
)

# The serial port, the link engine and the checked reading of the head's numbers.
target_sources(korva_link PRIVATE
  DeviceLink.cpp DeviceLink.h
  Numbers.cpp Numbers.h
  SerialPort.cpp SerialPort.h
  NullTransport.h
  Transport.h
)

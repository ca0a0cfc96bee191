# The serial port and the link engine.
target_sources(korva_link PRIVATE
  DeviceLink.cpp DeviceLink.h
  SerialPort.cpp SerialPort.h
  Transport.h
)

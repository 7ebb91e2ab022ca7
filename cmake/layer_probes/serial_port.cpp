// expect: guard
#include <QtSerialPort/QSerialPort>

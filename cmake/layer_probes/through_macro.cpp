// expect: guard
#define VARLIM_PROBE_HEADER <QtCharts/QChart>
#include VARLIM_PROBE_HEADER

#include "report/PalletReportLayouts.h"

#ifndef KA_XDATA_H
#define KA_XDATA_H

#include "KaDbXDataRegApp.h"
#include "KaDxfCode.h"
#include "KaXDataBase.h"

// The extended-data container of an object.
class KaXData : public KaXDataBase<KaDbXDataRegApp>
{
};

#endif

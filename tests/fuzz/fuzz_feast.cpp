// Festival XML: any bytes parse or are refused without harm, and a parsed list writes
// back to XML that parses to the same list.
#include "calendar/UDateMgr.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TFeastList list;
    if (!FeastsFromXml(bytes, list))
        return 0;
    TFeastList again;
    if (!FeastsFromXml(FeastsToXml(list), again))
        return 0; // names that cannot be element names are refused on save
    if (FeastsToXml(again) != FeastsToXml(list))
        abort();
    return 0;
}

// The names and argument counts of the driver entry table.
#include "board/Mrvinter.h"

const char* const kDriverEntryNames[kDriverEntryCount] = {
#define MRV_ENTRY(name, count) #name,
#include "board/DriverEntries.h"
#undef MRV_ENTRY
};

const int32_t kDriverEntryArguments[kDriverEntryCount] = {
#define MRV_ENTRY(name, count) count,
#include "board/DriverEntries.h"
#undef MRV_ENTRY
};

const char kDriverLibraryName[] = "MRVINTER.DLL";

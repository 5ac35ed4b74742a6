// The command records of a run as text: one line per record, its header and the parameters of
// its class by name.
#pragma once

#include "ncshape/core/commandrecord.h"

#include <string>

// One record: "cls=101 skip=0 x=1000 y=500 tool=101 index=0 cAngle=0 errorNo=0 line=3
// storedLine=0" and the parameters of its class.
std::string NcRecordText(const CommandRecord& record);
// Every record of the store, each line led by its index.
std::string NcStoreText(const CommandStore& store);

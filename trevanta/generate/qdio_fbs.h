// The three derived function blocks of the converted project, as DFB
// sources with Structured Text programs:
//  - QDIO_FixError clears a shared error number when it holds a given code;
//  - HVX6_Watchdog turns a stale or failed Modbus Plus link of an HVX6 device
//    into an error number and cleared freshness bitmaps;
//  - QDIO_Control checks that a QDIO rack is reachable through its HVX6
//    device, sends it its module configuration, polls its module status and
//    keeps errors and statistics.
// The sources are fixed texts except for the converter's revision text in
// the first comment line of each program.
#pragma once

#include "common/line_sink.h"

namespace trevanta {

void writeQdioFixErrorBlock(common::LineSink& out);
void writeHvx6WatchdogBlock(common::LineSink& out);
void writeQdioControlBlock(common::LineSink& out);

/// All three, in the order "QDIO_FB.xml" holds them.
void writeAllFunctionBlocks(common::LineSink& out);

}  // namespace trevanta

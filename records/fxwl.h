// The report record: the PR_Data table of a project database.
#pragma once

#include "platform/tablestore.h"

// PR_Data: 25 columns in their stored order and the four indexes.
const store::TableDef& PrDataTable();

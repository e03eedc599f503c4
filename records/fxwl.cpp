// The report record and its table.
#include "records/fxwl.h"

const store::TableDef& PrDataTable() {
  using store::Type;
  static const store::TableDef def{"PR_Data",
                                   {
                                       {"Number", Type::Int16},
                                       {"Title", Type::Text, 56},
                                       {"Priority", Type::Int16},
                                       {"Status", Type::Int16},
                                       {"PType", Type::Text, 30},
                                       {"Detect", Type::Text, 30},
                                       {"Notify", Type::Int16},
                                       {"Attachment", Type::Int16},
                                       {"Originator", Type::Text, 25},
                                       {"Investigator", Type::Text, 25},
                                       {"Resolver", Type::Text, 25},
                                       {"Verifier", Type::Text, 25},
                                       {"Closer", Type::Text, 25},
                                       {"ODate", Type::Double},
                                       {"IDate", Type::Double},
                                       {"RDate", Type::Double},
                                       {"VDate", Type::Double},
                                       {"CDate", Type::Double},
                                       {"TranDate", Type::Double},
                                       {"Est_IHours", Type::Int16},
                                       {"Act_IHours", Type::Int16},
                                       {"Est_RHours", Type::Int16},
                                       {"Act_RHours", Type::Int16},
                                       {"Est_VHours", Type::Int16},
                                       {"Act_VHours", Type::Int16},
                                   },
                                   {
                                       {"IdxNumber", "Number", true},
                                       {"IdxStatus", "Status", false},
                                       {"IdxPriority", "Priority", false},
                                       {"IdxTranDate", "TranDate", false},
                                   }};
  return def;
}

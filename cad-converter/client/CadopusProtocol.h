#pragma once
// The converter's automation interface as it travels between a client and
// the converter process started as its child: JSON lines over the child's
// standard input and output. Ids are the interface's dispatch ids.
//   client -> converter  {"op":"advise"}   connects the event sink
//                        {"op":"unadvise"} disconnects it
//                        {"op":"call","dispid":201,"method":"Cadopus",
//                         "aFileName":..., "a2DMode":true, "aToken":...}
//   converter -> client  {"dispid":201,"result":0}  the call's HRESULT
//                        {"event":"OnCadopusFinished","dispid":201,"aqvoBlock":...}
//                        {"event":"OnCadopusClosed","dispid":202}

namespace kelmoria::cadopus {

inline constexpr int kDispidCadopus = 201;
inline constexpr int kDispidOnCadopusFinished = 201;
inline constexpr int kDispidOnCadopusClosed = 202;
// The program switch that starts the converter as automation server.
inline constexpr const char* kAutomationSwitch = "-automation";

}  // namespace kelmoria::cadopus

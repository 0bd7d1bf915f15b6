// Cadopus: turns DWG and DXF drawings into planner blocks through the
// conversion service; also the planner's local automation server.
#include "CadopusMain.h"
#include "Wiring.h"

int main(int argc, char** argv) { return kelmoria::cadopus::CadopusMain(argc, argv, kelmoria::WireCadopus); }

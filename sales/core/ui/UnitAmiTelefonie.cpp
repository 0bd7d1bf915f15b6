#include "UnitAmiTelefonie.h"

#include <QTimer>

#include "SalesCoreSlots.h"
#include "UnitAmiTapiLine.h"
#include "UnitDMMain.h"
#include "UnitSettings.h"

namespace kelmoria {

namespace {

// The connection as the telephony options stored it in the tenant.
TAmiSettings AmiSettings() {
  TAmiSettings s;
  if (!DMMain) return s;
  const TSettingsList& settings = DMMain->GetSettings();
  s.Host = settings.GetValue("TAPI_AMI_HOST", "");
  try {
    s.Port = std::stoi(settings.GetValue("TAPI_AMI_PORT", "5038"));
  } catch (const std::exception&) {
    s.Port = 5038;
  }
  s.User = settings.GetValue("TAPI_AMI_USER", "");
  s.SecretFile = settings.GetValue("TAPI_AMI_SECRET_FILE", "");
  s.Context = settings.GetValue("TAPI_AMI_CONTEXT", "from-internal");
  return s;
}

// The events of the system are read between the window's events, so the
// handlers run on the main thread.
class TPolledAmiLine : public TAmiTapiLine {
 public:
  TPolledAmiLine() : TAmiTapiLine(AmiSettings) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (IsOpen()) Poll(0);
    });
    timer_.start(200);
  }

 private:
  QTimer timer_;
};

}  // namespace

void RegisterAmiTelefonie() {
  SalesCoreSlots().TapiLine = [] { return std::make_unique<TPolledAmiLine>(); };
}

}  // namespace kelmoria

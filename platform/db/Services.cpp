#include "Services.h"

#include <ibase.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <thread>
#include <cstring>

#include "FbCommon.h"

namespace kelmoria::db {

using namespace detail;

struct TServices::Impl {
  Firebird::IService* svc = nullptr;
};

namespace {

unsigned Read16(const unsigned char* p) { return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8); }
unsigned Read32(const unsigned char* p) {
  return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8) | (static_cast<unsigned>(p[2]) << 16) |
         (static_cast<unsigned>(p[3]) << 24);
}


// The output can end a moment before the service itself has: a next
// action started then is refused as "busy". Waits until the server says it
// is no longer running (a bounded wait; a service still running after it
// lets the next start report the server's own message).
void WaitUntilFinished(Firebird::IService* svc) {
  TStatus st;
  const unsigned char items[] = {isc_info_svc_running};
  unsigned char buf[64];
  Guard([&] {
    for (int i = 0; i < 3000; ++i) {
      std::fill(std::begin(buf), std::end(buf), 0);
      svc->query(&st, 0, nullptr, sizeof items, items, sizeof buf, buf);
      if (buf[0] != isc_info_svc_running || Read32(buf + 1) == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
}

// Reads the service output line by line until the service has finished.
void DrainLines(Firebird::IService* svc, const TServiceOutput& output) {
  TStatus st;
  const unsigned char items[] = {isc_info_svc_line};
  std::vector<unsigned char> buf(16384);
  Guard([&] {
    for (;;) {
      svc->query(&st, 0, nullptr, sizeof items, items, static_cast<unsigned>(buf.size()), buf.data());
      const unsigned char* p = buf.data();
      const unsigned char* end = buf.data() + buf.size();
      bool more = false, gotLine = false;
      while (p < end && *p != isc_info_end) {
        unsigned char tag = *p++;
        if (tag == isc_info_svc_line) {
          if (end - p < 2) break;
          unsigned len = Read16(p);
          p += 2;
          if (len > static_cast<std::size_t>(end - p)) break;
          if (len > 0) {
            gotLine = true;
            std::string line(reinterpret_cast<const char*>(p), len);
            if (output) output(line);
          }
          p += len;
        } else if (tag == isc_info_truncated || tag == isc_info_data_not_ready) {
          more = true;
        } else {
          break;
        }
      }
      if (!gotLine && !more) break;
    }
  });
}

// Runs the reading of a service's answer and waits for the service's end,
// also when the answer was a failure: a service that reported its error
// may still be winding down, and the next action would find it busy.
// After a failure: what the service still has to say is read and dropped
// (it cannot end while its output is full), then its end is awaited.
void WaitQuietly(Firebird::IService* svc) noexcept {
  try {
    DrainLines(svc, {});
  } catch (...) {
  }
  try {
    WaitUntilFinished(svc);
  } catch (...) {
  }
}

template <typename F>
void ToCompletion(Firebird::IService* svc, F&& read) {
  try {
    read();
  } catch (...) {
    WaitQuietly(svc);
    throw;
  }
  WaitUntilFinished(svc);
}

void Drain(Firebird::IService* svc, const TServiceOutput& output) {
  ToCompletion(svc, [&] { DrainLines(svc, output); });
}

// Builds a start block, runs f(builder) to fill it, starts the service. A
// refused start may still have set the service going.
template <typename F>
void StartService(Firebird::IService* svc, F&& fill) {
  TStatus st;
  try {
    Guard([&] {
      auto spb = NewXpb(st, Firebird::IXpbBuilder::SPB_START);
      fill(st, spb.get());
      svc->start(&st, spb->getBufferLength(&st), spb->getBuffer(&st));
    });
  } catch (...) {
    WaitQuietly(svc);
    throw;
  }
}

}  // namespace

TServices::TServices() : impl_(std::make_unique<Impl>()) {}

TServices::~TServices() { Detach(); }

bool TServices::Attached() const { return impl_->svc != nullptr; }

void TServices::Attach(TServiceParams params) {
  Detach();
  std::string name = params.Host.empty() ? "service_mgr" : params.Host + ":service_mgr";
  TStatus st;
  Guard([&] {
    auto spb = NewXpb(st, Firebird::IXpbBuilder::SPB_ATTACH);
    TProvider prov(Master()->getDispatcher());
    // database and backup file names are UTF-8
    spb->insertTag(&st, isc_spb_utf8_filename);
    if (!params.User.empty()) spb->insertString(&st, isc_spb_user_name, params.User.c_str());
    if (!params.Password.empty()) spb->insertString(&st, isc_spb_password, params.Password.c_str());
    if (params.ConnectTimeoutSeconds > 0 && !params.Host.empty())
      spb->insertInt(&st, isc_spb_connect_timeout, params.ConnectTimeoutSeconds);
    impl_->svc = prov->attachServiceManager(&st, name.c_str(), spb->getBufferLength(&st), spb->getBuffer(&st));
  });
}

void TServices::Detach() noexcept {
  if (!impl_->svc) return;
  TStatus st;
  try {
    impl_->svc->detach(&st);
  } catch (...) {
    impl_->svc->release();
  }
  impl_->svc = nullptr;
}

namespace {
void RequireAttached(Firebird::IService* svc) {
  if (!svc) throw EDatabaseError("Keine Verbindung zum Dienst-Manager der Datenbank.");
}
}  // namespace

void TServices::Backup(const std::string& database, const std::string& backupFile, const TBackupOptions& o,
                       const TServiceOutput& output) {
  RequireAttached(impl_->svc);
  int opts = (o.IgnoreChecksums ? isc_spb_bkp_ignore_checksums : 0) | (o.IgnoreLimbo ? isc_spb_bkp_ignore_limbo : 0) |
             (o.MetadataOnly ? isc_spb_bkp_metadata_only : 0) |
             (o.NoGarbageCollection ? isc_spb_bkp_no_garbage_collect : 0) |
             (o.NonTransportable ? isc_spb_bkp_non_transportable : 0);
  StartService(impl_->svc, [&](TStatus& st, Firebird::IXpbBuilder* spb) {
    spb->insertTag(&st, isc_action_svc_backup);
    spb->insertString(&st, isc_spb_dbname, database.c_str());
    spb->insertString(&st, isc_spb_bkp_file, backupFile.c_str());
    if (opts) spb->insertInt(&st, isc_spb_options, opts);
    spb->insertTag(&st, isc_spb_verbose);
  });
  Drain(impl_->svc, output);
}

void TServices::Restore(const std::string& backupFile, const std::string& database, const TRestoreOptions& o,
                        const TServiceOutput& output) {
  RequireAttached(impl_->svc);
  int opts = (o.Replace ? isc_spb_res_replace : isc_spb_res_create) |
             (o.DeactivateIndexes ? isc_spb_res_deactivate_idx : 0) | (o.NoShadow ? isc_spb_res_no_shadow : 0) |
             (o.NoValidity ? isc_spb_res_no_validity : 0) | (o.OneAtATime ? isc_spb_res_one_at_a_time : 0);
  StartService(impl_->svc, [&](TStatus& st, Firebird::IXpbBuilder* spb) {
    spb->insertTag(&st, isc_action_svc_restore);
    spb->insertString(&st, isc_spb_bkp_file, backupFile.c_str());
    spb->insertString(&st, isc_spb_dbname, database.c_str());
    spb->insertInt(&st, isc_spb_options, opts);
    if (o.PageSize > 0) spb->insertInt(&st, isc_spb_res_page_size, o.PageSize);
    if (!o.FixFssCharset.empty()) {
      spb->insertString(&st, isc_spb_res_fix_fss_data, o.FixFssCharset.c_str());
      spb->insertString(&st, isc_spb_res_fix_fss_metadata, o.FixFssCharset.c_str());
    }
    spb->insertTag(&st, isc_spb_verbose);
  });
  Drain(impl_->svc, output);
}

std::vector<TUserInfo> TServices::ListUsers() {
  RequireAttached(impl_->svc);
  StartService(impl_->svc, [&](TStatus& st, Firebird::IXpbBuilder* spb) {
    spb->insertTag(&st, isc_action_svc_display_user_adm);
  });
  std::vector<TUserInfo> users;
  TStatus st;
  const unsigned char items[] = {isc_info_svc_get_users};
  // the wire protocol carries the answer's length in 16 bits: 65536 would
  // arrive as 0 and every answer as "truncated"
  std::vector<unsigned char> buf(32768);
  std::vector<unsigned char> all;
  // The users arrive in chunks as the service produces them; the service
  // has finished only when an answer brings no data and no "not ready".
  // Stopping earlier loses users and leaves the service busy for the next
  // action on this connection.
  ToCompletion(impl_->svc, [&] {
    Guard([&] {
      for (;;) {
        std::fill(buf.begin(), buf.end(), 0);
        impl_->svc->query(&st, 0, nullptr, sizeof items, items, static_cast<unsigned>(buf.size()), buf.data());
        const unsigned char* p = buf.data();
        const unsigned char* end = buf.data() + buf.size();
        bool more = false, gotData = false;
        while (p < end && *p != isc_info_end) {
          const unsigned char tag = *p++;
          if (tag == isc_info_svc_get_users) {
            if (end - p < 2) break;
            const unsigned len = std::min<unsigned>(Read16(p), static_cast<unsigned>(end - p - 2));
            p += 2;
            all.insert(all.end(), p, p + len);
            p += len;
            gotData = gotData || len > 0;
          } else if (tag == isc_info_data_not_ready) {
            more = true;
          } else if (tag == isc_info_truncated) {
            // more is waiting, but only if this answer carried some of it
            if (!gotData) throw EDatabaseError("Die Benutzerliste des Datenbankservers kann nicht gelesen werden.");
            more = true;
          } else {
            break;
          }
        }
        if (!gotData && !more) break;
      }
    });
  });
  const unsigned char* p = all.data();
  const unsigned char* end = p + all.size();
  TUserInfo* cur = nullptr;
  while (p < end) {
    unsigned char tag = *p++;
    switch (tag) {
      case isc_spb_sec_username:
      case isc_spb_sec_firstname:
      case isc_spb_sec_middlename:
      case isc_spb_sec_lastname: {
        if (p + 2 > end) return users;
        unsigned len = Read16(p);
        p += 2;
        std::string s(reinterpret_cast<const char*>(p), std::min<std::size_t>(len, end - p));
        p += len;
        if (tag == isc_spb_sec_username) {
          users.push_back({});
          cur = &users.back();
          cur->UserName = s;
        } else if (cur) {
          (tag == isc_spb_sec_firstname ? cur->FirstName : tag == isc_spb_sec_middlename ? cur->MiddleName : cur->LastName) = s;
        }
        break;
      }
      case isc_spb_sec_userid:
      case isc_spb_sec_groupid:
      case isc_spb_sec_admin:
        if (p + 4 > end) return users;
        if (tag == isc_spb_sec_admin && cur) cur->Admin = Read32(p) != 0;
        p += 4;
        break;
      default:
        return users;
    }
  }
  return users;
}

namespace {
void UserBlock(TStatus& st, Firebird::IXpbBuilder* spb, const TUserInfo& u, const std::string& password) {
  spb->insertString(&st, isc_spb_sec_username, u.UserName.c_str());
  if (!password.empty()) spb->insertString(&st, isc_spb_sec_password, password.c_str());
  if (!u.FirstName.empty()) spb->insertString(&st, isc_spb_sec_firstname, u.FirstName.c_str());
  if (!u.MiddleName.empty()) spb->insertString(&st, isc_spb_sec_middlename, u.MiddleName.c_str());
  if (!u.LastName.empty()) spb->insertString(&st, isc_spb_sec_lastname, u.LastName.c_str());
  spb->insertInt(&st, isc_spb_sec_admin, u.Admin ? 1 : 0);
}
}  // namespace

void TServices::AddUser(const TUserInfo& user, const std::string& password) {
  RequireAttached(impl_->svc);
  StartService(impl_->svc, [&](TStatus& st, Firebird::IXpbBuilder* spb) {
    spb->insertTag(&st, isc_action_svc_add_user);
    UserBlock(st, spb, user, password);
  });
  Drain(impl_->svc, {});
}

void TServices::ModifyUser(const TUserInfo& user, const std::string& password) {
  RequireAttached(impl_->svc);
  StartService(impl_->svc, [&](TStatus& st, Firebird::IXpbBuilder* spb) {
    spb->insertTag(&st, isc_action_svc_modify_user);
    UserBlock(st, spb, user, password);
  });
  Drain(impl_->svc, {});
}

void TServices::DeleteUser(const std::string& userName) {
  RequireAttached(impl_->svc);
  StartService(impl_->svc, [&](TStatus& st, Firebird::IXpbBuilder* spb) {
    spb->insertTag(&st, isc_action_svc_delete_user);
    spb->insertString(&st, isc_spb_sec_username, userName.c_str());
  });
  Drain(impl_->svc, {});
}

}  // namespace kelmoria::db

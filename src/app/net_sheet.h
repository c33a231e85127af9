#pragma once
// tsNet, "Сетевое окружение": the domains, workgroups and servers of the network
// neighbourhood as TNet finds them, and the commands that turn the selected rows into hosts
// of the equipment tree, added to those there ("Добавить") or in their place ("Создать").
// The source box says what "Обновить" lists: the neighbourhood, or a range of addresses swept
// on TCP 135 (browse lists are empty on most networks now), every address that answers a row,
// or the computers of the Active Directory domain (server, base and age fields kept in
// Tallix.ini; the account of the Options tab, else the user's own).
#include <memory>
#include <string>

#include "app/sheet.h"
#include "app/ui/button.h"
#include "app/ui/combo_box.h"
#include "app/ui/edit.h"
#include "app/ui/label.h"
#include "app/ui/layout.h"
#include "app/ui/list_view.h"
#include "net/directory_source.h"
#include "net/tnet.h"
#include "worker/error_box.h"

namespace tallix::app {

// Where "Обновить" takes its rows from; the values are the source box's entries, in order.
enum class HostSource { Neighbourhood = 0, AddressRange = 1, Directory = 2 };

class NetSheet : public TabSheet {
 public:
  explicit NetSheet(SheetHost& host);
  ~NetSheet() override;

  std::string Caption() const override { return "Сетевое окружение"; }
  void Create(HWND page) override;
  void Layout(HWND page, UINT dpi) override { layout_.Apply(page, dpi); }
  bool OnCommand(int id, int code, HWND control) override;
  bool OnNotify(NMHDR* header, LRESULT& result) override;
  // The close ends a walk that still runs, before anything else.
  void OnClosing() override { net_.reset(); }
  HWND Control(int id) const override;

  // The start-up path when the store was missing: the neighbourhood chosen and "Обновить"
  // pressed in code.
  void PressRefresh() {
    SelectSource(HostSource::Neighbourhood);
    btNetEnumClick();
  }

  HostSource Source() const;
  // As if the user chose it in the box.
  void SelectSource(HostSource source);

  // For tests.
  net::TNet* Net() { return net_.get(); }
  ui::ListView& Resources() { return tvResources_; }
  // The probe of a sweep; tests point it at a port of their own.
  net::SweepOptions& SweepSettings() { return sweep_; }
  // Where the directory is read from; tests put a session of their own in wldap32's place.
  void SetDirectorySessions(net::DirectorySource::SessionFactory sessions) {
    directorySessions_ = std::move(sessions);
  }
  // Tallix.ini beside db.dat.
  std::string SettingsFile() const;

 private:
  // TNet's events, on the main thread.
  void NetEnumStart();
  void NetEnumResource(const std::string& name, const std::string& comment,
                       const std::string& provider);
  void NetBatchEnd();
  void NetProgress(size_t done, size_t total);
  void NetEnumTerminate();

  void SourceChanged();
  void StartDirectory();
  void btNetEnumClick();
  void btNetAddClick();
  void btNetNewClick();
  // The selected rows as new hosts at the end of the tree, each with its node.
  void AddSelectedRows();
  void ShowEquipment();

  // The walk's own failures go to the window's error box, like every other failure.
  class HostErrorBox : public ErrorBox {
   public:
    explicit HostErrorBox(SheetHost& host) : host_(host) {}
    void Show(const std::string& text, const std::string&) override { host_.ShowError(text); }

   private:
    SheetHost& host_;
  };

  HostErrorBox errorBox_;
  std::unique_ptr<net::TNet> net_;
  ui::ListView tvResources_;
  ui::Label sourceCaption_;
  ui::ComboBox cbSource_;
  ui::Label rangeCaption_;
  ui::Edit edRange_;
  ui::Label serverCaption_, baseCaption_, ageCaption_;
  ui::Edit edServer_, edBase_, edAge_;
  ui::Button btNetEnum_, btNetNew_, btNetAdd_;
  ui::Label progress_;
  ui::AnchorLayout layout_;
  net::SweepOptions sweep_;
  net::DirectorySource::SessionFactory directorySessions_;
  bool sweeping_ = false;  // the walk running is a sweep of addresses
};

}  // namespace tallix::app

// Show fills and clears slots; RegisterLogin installs a lambda that simply returns true.
void TLogin::Show() {
  SalesCoreSlots().ShowOptionen = [](int) {};
  auto& slots = SalesCoreSlots();
  const auto& read = SalesCoreSlots();
  SalesCoreSlots().ShowNotizen = nullptr;
}

void RegisterLogin() {
  SalesCoreSlots().ErstanmeldungWizzard = [](QWidget*, std::string&) { return true; };
}

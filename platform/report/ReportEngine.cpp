/*
 * Lays out a report template over its data pipelines and hands finished pages to a sink. The
 * engine checks the template first, then runs the same layout twice: once to count the pages and
 * once to deliver them, so that texts can show the total. Within a pass, Emit puts bands one below
 * the other and breaks the page when one does not fit, and Place turns a band's elements into page
 * items. TMemoryPipeline serves rows from memory, and TQueryPipeline fills those rows from a
 * query. Template and pipelines are only referred to, so they must outlive the engine.
 */
#include "ReportEngine.h"

#include <QFile>

#include <algorithm>

#include "Translation.h"

namespace kelmoria::report {

// Matches the exact spelling, case included. On a query pipeline that is not yet loaded,
// FieldNames may prepare the statement to find out.
bool TReportPipeline::HasField(const std::string& field) const {
  auto f = FieldNames();
  return std::find(f.begin(), f.end(), field) != f.end();
}

// Silent once the pipeline is past its last row, so handlers can count on a current record.
void TReportPipeline::FireRecordChanged() {
  if (Eof()) return;
  for (auto& h : RecordChanged) h();
}

TMemoryPipeline::TMemoryPipeline(std::string name, std::vector<std::string> fields) : fields_(std::move(fields)) {
  SetName(std::move(name));
}

// Cuts or pads the row to the number of fields: with three fields, a row of two values gets an
// empty third. Value relies on this when it indexes by field position.
void TMemoryPipeline::AddRow(std::vector<db::TValue> row) {
  row.resize(fields_.size());
  rows_.push_back(std::move(row));
}

void TMemoryPipeline::First() {
  pos_ = 0;
  FireRecordChanged();
}

void TMemoryPipeline::Next() {
  // Stops at rows_.size(), the position after the last row; further calls leave it there.
  if (pos_ < rows_.size()) ++pos_;
  FireRecordChanged();
}

// Gives an empty value both past the end and for an unknown field, so callers that must tell these
// apart need HasField. If two fields share a name, the first one is read.
db::TValue TMemoryPipeline::Value(const std::string& field) const {
  if (pos_ >= rows_.size()) return {};
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i] == field) return rows_[pos_][i];
  return {};
}

TQueryPipeline::TQueryPipeline(std::string name, std::string sql)
    : TMemoryPipeline(std::move(name), {}), sql_(std::move(sql)) {}

// Before the first Open the columns are found by preparing the statement without running it, so a
// template can be checked before data is read. The result is kept in fields_, hence the
// const_cast. Without an active transaction the list stays empty and the next call tries again.
std::vector<std::string> TQueryPipeline::FieldNames() const {
  if (fields_.empty() && transaction_ && transaction_->Active()) {
    db::TStatement st(transaction_, sql_);
    st.Prepare();
    auto& self = const_cast<TQueryPipeline&>(*this);
    for (std::size_t i = 0; i < st.FieldCount(); ++i) self.fields_.push_back(self.Caption(st.Field(i).Alias()));
  }
  return fields_;
}

// Templates address a column by its caption; an alias without an entry keeps its own name.
std::string TQueryPipeline::Caption(const std::string& alias) const {
  auto it = Captions.find(alias);
  return it == Captions.end() ? alias : it->second;
}

void TQueryPipeline::Open() {
  rows_.clear();
  pos_ = 0;
  // Set even when there is no transaction: the pipeline then counts as opened with no rows, and
  // First does not try again unless ReopenOnFirst is set.
  opened_ = true;
  if (!transaction_) return;
  db::TStatement st(transaction_, sql_);
  st.Prepare();
  // Parameters can be set only between Prepare and Execute. This runs at every opening, so with
  // ReopenOnFirst they are set afresh each time.
  if (Bind) Bind(st);
  // FieldNames may have filled the list already; without clearing it every column would appear
  // twice.
  fields_.clear();
  for (std::size_t i = 0; i < st.FieldCount(); ++i) fields_.push_back(Caption(st.Field(i).Alias()));
  st.Execute();
  while (st.Fetch()) {
    std::vector<db::TValue> row;
    row.reserve(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      const auto& f = st.Field(i);
      // Text blobs are stored as plain strings like short texts, so later code sees one type for
      // both. NULL is tested first and becomes an empty value, not an empty text.
      if (f.Type() == db::TFieldType::TextBlob || f.Type() == db::TFieldType::String)
        row.push_back(f.IsNull() ? db::TValue{} : db::TValue{f.AsString()});
      else
        row.push_back(f.Value());
    }
    rows_.push_back(std::move(row));
  }
}

// Loads the rows on the first call, or on each call with ReopenOnFirst, and otherwise only
// rewinds. Loading comes first because the base method tells the RecordChanged handlers about the
// new row.
void TQueryPipeline::First() {
  if (ReopenOnFirst || !opened_) Open();
  TMemoryPipeline::First();
}

// ---- layout ------------------------------------------------------------------

struct TReportEngine::Impl {
  const TReportTemplate& t;
  std::map<std::string, TReportPipeline*> pipes;
  TReportPipeline* main = nullptr;
  // Keyed by the element's address, as are images and conditions by theirs, so the template's
  // bands and elements must not be moved between Validate and the end of a pass.
  std::map<const TElement*, std::unique_ptr<TExpression>> exprs;
  std::map<const TElement*, QImage> images;
  std::map<const TBand*, std::pair<TElement, std::unique_ptr<TExpression>>> conditions;

  // state of one pass
  TPageSink* sink = nullptr;
  bool counting = false;
  // Stays 0 during the counting pass and holds that pass's result during the second.
  int pageCount = 0;
  int pageNo = 0;
  // Top edge of the next body band, measured from the top of the page.
  double y = 0;
  TPage page;
  bool pageOpen = false;
  // False until a body band stands on the page. A band taller than the page is then printed anyway
  // instead of starting new pages without end.
  bool bodyOnPage = false;
  std::map<std::string, Currency> sums;
  std::optional<std::map<std::string, Currency>> beforeRecord;  // the sums before the current main record
  std::vector<std::vector<db::TValue>> groupValues;
  // values of the main record before the last move, for group footers
  std::optional<std::map<std::string, db::TValue>> frozen;

  explicit Impl(const TReportTemplate& templ) : t(templ) {}

  // An empty name means the pipeline of the surrounding band, an unknown one gives null. The
  // layout uses the result without a test where Validate has already rejected unknown names.
  TReportPipeline* Pipe(const std::string& name, TReportPipeline* band) const {
    if (name.empty()) return band;
    auto it = pipes.find(name);
    return it == pipes.end() ? nullptr : it->second;
  }

  db::TValue FieldValue(TReportPipeline* p, const std::string& field) const {
    if (!p) return {};
    // A group change is noticed when main already stands on the next record; the frozen values let
    // the footers still show the record that closed the group.
    if (p == main && frozen) {
      auto it = frozen->find(field);
      return it == frozen->end() ? db::TValue{} : it->second;
    }
    return p->Value(field);
  }

  std::string Where(const TElement& e) const {
    return FormatMsg(_("Vorlage „%1“, Element „%2“"), {t.Name, e.Name});
  }

  void CheckField(const TElement& e, const std::string& pipeline, const std::string& field, TReportPipeline* band) {
    TReportPipeline* p = Pipe(pipeline, band);
    if (!p)
      throw EReportError(FormatMsg(_("%1: die Datenquelle „%2“ gibt es nicht."), {Where(e), pipeline}));
    if (!p->HasField(field))
      throw EReportError(FormatMsg(_("%1: die Datenquelle „%2“ hat kein Feld „%3“."), {Where(e), p->Name(), field}));
  }

  // A computed field's expression (or a band's condition), its fields and names checked.
  std::unique_ptr<TExpression> Prepare(const TElement& e, TReportPipeline* band) {
    auto ex = std::make_unique<TExpression>(e.Text, Where(e));
    // A field's pipeline is the one named in the expression, else the element's, else the band's.
    for (const auto& [pipe, field] : ex->Fields()) CheckField(e, pipe.empty() ? e.Pipeline : pipe, field, band);
    for (const auto& n : ex->Names())
      if (n != "Page" && n != "Pages" &&
          std::none_of(t.Sums.begin(), t.Sums.end(), [&](const TSum& s) { return s.Name == n; }))
        throw EReportError(FormatMsg(_("%1: unbekannter Name „%2“."), {Where(e), n}));
    return ex;
  }

  // The condition as an element of the band, so that messages name it.
  TElement& Condition(const TBand& b) {
    // Pipeline is left unset, so fields without a prefix are taken from the band's own pipeline.
    // The map keeps this entry in place, and ValidateBand stores the expression beside it.
    TElement& c = conditions[&b].first;
    c.Kind = TElementKind::Computed;
    c.Name = FormatMsg(_("Bedingung des Bereichs „%1“"), {BandKindName(b.Kind)});
    c.Text = b.PrintWhen;
    return c;
  }

  void ValidateBand(const TBand& b, TReportPipeline* band) {
    if (!b.PrintWhen.empty()) {
      TElement& c = Condition(b);
      conditions[&b].second = Prepare(c, band);
    }
    for (const auto& e : b.Elements) {
      switch (e.Kind) {
        case TElementKind::Field:
        case TElementKind::RichText:
          CheckField(e, e.Pipeline, e.Field, band);
          break;
        case TElementKind::Computed:
          exprs[&e] = Prepare(e, band);
          break;
        case TElementKind::Image: {
          // A picture from a field differs by record, so only the field is checked here and Place
          // loads it. A fixed picture is loaded once, embedded data before a file name.
          if (!e.Field.empty()) {
            CheckField(e, e.Pipeline, e.Field, band);
            break;
          }
          QImage img;
          if (!e.ImageData.empty()) img.loadFromData(e.ImageData.data(), static_cast<int>(e.ImageData.size()));
          else if (!e.File.empty()) img.load(QString::fromStdString(e.File));
          if (img.isNull())
            throw EReportError(FormatMsg(_("%1: das Bild kann nicht geladen werden."), {Where(e)}));
          images[&e] = img;
          break;
        }
        default:
          break;
      }
    }
    for (const auto& s : b.SubReports) {
      TReportPipeline* p = Pipe(s.Pipeline, band);
      if (!p)
        throw EReportError(FormatMsg(_("Vorlage „%1“: die Datenquelle „%2“ des Unterberichts gibt es nicht."),
                                     {t.Name, s.Pipeline}));
      // The nested band is checked against its own pipeline, through any depth of subreports.
      ValidateBand(s.Detail, p);
    }
  }

  void Validate() {
    // Entries of an earlier run are dropped, since the pointers they are keyed by may now belong
    // to other elements.
    exprs.clear();
    images.clear();
    conditions.clear();
    if (!main)
      throw EReportError(FormatMsg(_("Vorlage „%1“: die Datenquelle „%2“ gibt es nicht."), {t.Name, t.MainPipeline}));
    for (const auto& g : t.Groups) {
      TReportPipeline* p = Pipe(g.Pipeline, main);
      if (!p || !p->HasField(g.Field))
        throw EReportError(FormatMsg(_("Vorlage „%1“: das Wechselfeld „%2“ der Gruppe gibt es nicht."), {t.Name, g.Field}));
    }
    for (const auto& s : t.Sums) {
      TReportPipeline* p = Pipe(s.Pipeline, main);
      if (!p || !p->HasField(s.Field))
        throw EReportError(FormatMsg(_("Vorlage „%1“: das Feld „%2“ der Summe „%3“ gibt es nicht."), {t.Name, s.Field, s.Name}));
    }
    // The cast is there only to call AllBands; ValidateBand takes each band as const.
    auto& tt = const_cast<TReportTemplate&>(t);
    for (TBand* b : tt.AllBands()) ValidateBand(*b, main);
  }

  // ---- one pass

  double Bottom() const { return t.PageHeight - t.MarginBottom - (t.PageFooter ? t.PageFooter->Height : 0); }

  void StartPage() {
    ++pageNo;
    page = TPage{};
    page.Number = pageNo;
    page.Width = t.PageWidth;
    page.Height = t.PageHeight;
    pageOpen = true;
    bodyOnPage = false;
    y = t.MarginTop;
    // Page sums start again before the header is placed, so a header shows them as zero.
    for (const auto& s : t.Sums)
      if (s.Reset == TSumReset::Page) sums[s.Name] = Currency();
    if (t.PageHeader) Place(*t.PageHeader, main, y);
    if (t.PageHeader) y += t.PageHeader->Height;
  }

  void EndPage() {
    // The footer has a fixed place. With a page of 297, a margin of 10 and a footer of 15 its top
    // is at 272, exactly where Bottom() ends the body.
    if (t.PageFooter) Place(*t.PageFooter, main, t.PageHeight - t.MarginBottom - t.PageFooter->Height);
    pageOpen = false;
    // The counting pass has no sink, so this test also keeps the null pointer from being used.
    if (!counting) sink->Page(page);
    page.Items.clear();
  }

  // A band without condition, or whose condition gives neither 0 nor an empty text.
  bool Printed(const TBand& b, TReportPipeline* p) {
    auto it = conditions.find(&b);
    if (it == conditions.end()) return true;
    const TExprValue v = Evaluate(*it->second.second, it->second.first, p);
    if (const auto* c = std::get_if<Currency>(&v)) return *c != Currency();
    return !std::get<std::string>(v).empty();
  }

  void Emit(const TBand& b, TReportPipeline* p) {
    // A band that is not printed takes no space, and its subreports are left out with it.
    if (!Printed(b, p)) return;
    if (!pageOpen) StartPage();
    // The small tolerance absorbs rounding: a band of 12 at 260 with a bottom of 272 still fits.
    if (bodyOnPage && y + b.Height > Bottom() + 1e-9) {
      // the record that moves to the next page is not yet in the sums of
      // this page's footer and the next page's header
      const bool carried = t.Detail && &b == &*t.Detail && beforeRecord;
      // With sums of 100 and a record of 20, the sums stand at 120 and beforeRecord at 100. After
      // the swap the old footer and the new header print 100, and adding the record again gives
      // 120. Swapping back would not do, because StartPage has meanwhile reset the page sums,
      // which must now hold just the 20.
      if (carried) std::swap(sums, *beforeRecord);
      EndPage();
      StartPage();
      if (carried) {
        AddToSums(main);
        beforeRecord.reset();
      }
    }
    Place(b, p, y);
    y += b.Height;
    bodyOnPage = true;
    for (const auto& s : b.SubReports) {
      TReportPipeline* sp = Pipe(s.Pipeline, p);
      // Rewinds for each outer record; a pipeline with ReopenOnFirst runs its query again here.
      sp->First();
      while (!sp->Eof()) {
        // Added before the row is printed, so a running total in the row includes the row itself.
        AddToSums(sp);
        Emit(s.Detail, sp);
        sp->Next();
      }
    }
  }

  // Takes up the current record of p in the sums that belong to p. Texts and empty values count as
  // zero.
  void AddToSums(TReportPipeline* p) {
    for (const auto& s : t.Sums) {
      if (Pipe(s.Pipeline, main) != p) continue;
      db::TValue v = p->Value(s.Field);
      Currency add;
      if (const auto* c = std::get_if<Currency>(&v)) add = *c;
      else if (const auto* i = std::get_if<std::int32_t>(&v)) add = Currency(*i);
      else if (const auto* i = std::get_if<std::int64_t>(&v)) add = Currency(*i);
      else if (const auto* d = std::get_if<double>(&v)) add = Currency::FromDouble(*d);
      sums[s.Name] += add;
    }
  }

  TExprValue Evaluate(const TExpression& ex, const TElement& e, TReportPipeline* band) {
    TExprContext ctx;
    ctx.Page = pageNo;
    ctx.Pages = pageCount;
    ctx.FieldValue = [&](const std::string& pipe, const std::string& field) {
      return FieldValue(Pipe(pipe.empty() ? e.Pipeline : pipe, band), field);
    };
    // Returning false tells the expression that no sum has this name, as opposed to a sum of zero.
    ctx.SumValue = [&](const std::string& name, Currency& out) {
      auto it = sums.find(name);
      if (it == sums.end()) return false;
      out = it->second;
      return true;
    };
    try {
      return ex.Evaluate(ctx);
    } catch (const EReportError& err) {
      // The expression does not know where it stands in the template, so the place is put in front
      // of its message.
      throw EReportError(Where(e) + ": " + err.what());
    }
  }

  // Returns the formatted text and, for currency and whole numbers, also the bare value in number.
  // Otherwise number is left untouched, so the caller passes it in empty.
  std::string ElementText(const TElement& e, TReportPipeline* band, std::optional<Currency>& number) {
    switch (e.Kind) {
      case TElementKind::Text: return e.Text;
      case TElementKind::Field: {
        db::TValue v = FieldValue(Pipe(e.Pipeline, band), e.Field);
        if (const auto* c = std::get_if<Currency>(&v)) number = *c;
        if (const auto* i = std::get_if<std::int32_t>(&v)) number = Currency(*i);
        if (const auto* i = std::get_if<std::int64_t>(&v)) number = Currency(*i);
        return FormatValue(v, e.Format);
      }
      case TElementKind::RichText: {
        db::TValue v = FieldValue(Pipe(e.Pipeline, band), e.Field);
        if (const auto* s = std::get_if<std::string>(&v)) return RtfToPlainText(*s);
        if (const auto* b = std::get_if<db::TBytes>(&v))
          return RtfToPlainText(std::string_view(reinterpret_cast<const char*>(b->data()), b->size()));
        return {};
      }
      case TElementKind::Computed: {
        TExprValue v = Evaluate(*exprs.at(&e), e, band);
        if (const auto* c = std::get_if<Currency>(&v)) number = *c;
        return FormatValue(ToValue(v), e.Format);
      }
      default: return {};
    }
  }

  // The page count is known in the second pass only; counting lays out all.
  bool OnThisPage(const TElement& e) const {
    // Keeping every element does not alter the count, because Emit moves down by the band's height
    // whatever the band contains.
    if (counting) return true;
    switch (e.Pages) {
      case TElement::FirstPage: return pageNo == 1;
      case TElement::LastPage: return pageNo == pageCount;
      case TElement::NotFirstPage: return pageNo != 1;
      case TElement::NotLastPage: return pageNo != pageCount;
      default: return true;
    }
  }

  void Place(const TBand& b, TReportPipeline* p, double top) {
    double left = t.MarginLeft;
    for (const auto& e : b.Elements) {
      if (!OnThisPage(e)) continue;
      TPageItem it;
      it.Element = e.Name;
      // Element positions are relative to the left margin and the band's top: margin 20 and X 5
      // give 25 on the page.
      it.Rect = QRectF(left + e.X, top + e.Y, e.W, e.H);
      it.Font = e.Font;
      it.Align = e.Align;
      it.PenWidth = e.PenWidth;
      it.Filled = e.Filled;
      switch (e.Kind) {
        case TElementKind::Line: it.Kind = TPageItem::LineItem; break;
        case TElementKind::Rect: it.Kind = TPageItem::RectItem; break;
        case TElementKind::Image:
          it.Kind = TPageItem::ImageItem;
          // Pictures do not affect the page count, so the first pass saves the decoding.
          if (counting) break;
          if (!e.Field.empty()) {
            db::TValue v = FieldValue(Pipe(e.Pipeline, p), e.Field);
            if (const auto* bytes = std::get_if<db::TBytes>(&v))
              it.Picture.loadFromData(bytes->data(), static_cast<int>(bytes->size()));
            else if (const auto* s = std::get_if<std::string>(&v))
              it.Picture.loadFromData(reinterpret_cast<const uchar*>(s->data()), static_cast<int>(s->size()));
          } else {
            it.Picture = images[&e];
          }
          break;
        default:
          it.Kind = TPageItem::TextItem;
          // the counting pass needs no texts; Pages is not known yet anyway
          if (!counting || e.Kind != TElementKind::Computed) it.Text = ElementText(e, p, it.Number);
          break;
      }
      if (!counting) page.Items.push_back(std::move(it));
    }
  }

  std::map<std::string, db::TValue> Snapshot() const {
    std::map<std::string, db::TValue> m;
    for (const auto& f : main->FieldNames()) m[f] = main->Value(f);
    return m;
  }

  // The key holds the values of group g and of all groups around it. When the outer value goes
  // from A to B and the inner one stays 1, the inner key still changes from (A, 1) to (B, 1).
  std::vector<db::TValue> GroupKey(std::size_t g) const {
    std::vector<db::TValue> k;
    for (std::size_t i = 0; i <= g; ++i) {
      TReportPipeline* p = Pipe(t.Groups[i].Pipeline, main);
      k.push_back(p->Value(t.Groups[i].Field));
    }
    return k;
  }

  void ResetGroupSums(std::size_t from) {
    for (const auto& s : t.Sums)
      if (s.Reset == TSumReset::Group && static_cast<std::size_t>(s.Group) >= from) sums[s.Name] = Currency();
  }

  void CloseGroups(std::size_t from) {
    // Runs from the innermost group outwards: three groups with from = 1 give 2, then 1. Testing
    // before the decrement lets the unsigned index end properly at from = 0.
    for (std::size_t g = t.Groups.size(); g-- > from;)
      if (t.Groups[g].Footer) Emit(*t.Groups[g].Footer, main);
  }

  int Pass(TPageSink* s, bool count) {
    sink = s;
    counting = count;
    pageNo = 0;
    pageOpen = false;
    frozen.reset();
    sums.clear();
    for (const auto& sm : t.Sums) sums[sm.Name] = Currency();
    StartPage();
    if (t.Title) Emit(*t.Title, main);
    bool first = true;
    std::vector<std::vector<db::TValue>> last(t.Groups.size());
    auto runRecord = [&] {
      // the outermost group whose key changed closes itself and all inner ones
      std::size_t changed = t.Groups.size();
      // On the first record this stops at group 0, so every group is opened and none is closed.
      for (std::size_t g = 0; g < t.Groups.size(); ++g)
        if (first || GroupKey(g) != last[g]) {
          changed = g;
          break;
        }
      if (!first && changed < t.Groups.size()) {
        // Footers must come before ResetGroupSums, so that they still print the closed group's
        // totals, while the headers below already see the new record and fresh sums.
        frozen = previous;
        CloseGroups(changed);
        frozen.reset();
      }
      if (changed < t.Groups.size()) {
        ResetGroupSums(changed);
        for (std::size_t g = changed; g < t.Groups.size(); ++g) {
          last[g] = GroupKey(g);
          if (t.Groups[g].Header) Emit(*t.Groups[g].Header, main);
        }
      }
      // Taken before the record is added, for the case that Emit has to move the detail band to
      // the next page.
      if (t.Detail && !t.Sums.empty()) beforeRecord = sums;
      AddToSums(main);
      if (t.Detail) Emit(*t.Detail, main);
      beforeRecord.reset();
      // only group footers and the summary read the record before
      if (!t.Groups.empty() || t.Summary) previous = Snapshot();
      first = false;
    };
    // Without AllRecords the report covers just the record the pipeline stands on, and its
    // position is left alone.
    if (main->AllRecords) {
      main->First();
      while (!main->Eof()) {
        runRecord();
        main->Next();
      }
    } else if (!main->Eof()) {
      runRecord();
    }
    if (!first) {
      // Main may now be past its end, so the last group footers and the summary read the saved
      // record. With no record at all there are no groups to close, and the summary is still
      // printed.
      frozen = previous;
      CloseGroups(0);
    }
    if (t.Summary) Emit(*t.Summary, main);
    frozen.reset();
    EndPage();
    return pageNo;
  }
  std::map<std::string, db::TValue> previous;
};

TReportEngine::TReportEngine(const TReportTemplate& templ, std::vector<TReportPipeline*> pipelines)
    : templ_(templ), impl_(std::make_unique<Impl>(templ)) {
  // Null entries are skipped, and of two pipelines with one name the later wins. A missing main
  // pipeline is not reported here but by Validate.
  for (auto* p : pipelines)
    if (p) impl_->pipes[p->Name()] = p;
  impl_->main = impl_->Pipe(templ.MainPipeline, nullptr);
}

// Defined here because destroying impl_ needs the complete Impl type, which only this file has.
TReportEngine::~TReportEngine() = default;

void TReportEngine::Validate() { impl_->Validate(); }

// Runs a whole layout without output, so it reads the data and moves the pipelines as a real run
// does.
int TReportEngine::CountPages() {
  impl_->Validate();
  impl_->pageCount = 0;
  return impl_->Pass(nullptr, true);
}

// Errors in the template are raised before the sink hears anything. Begin gets the total ahead of
// the first page, and End is not called if the second pass throws. Both passes must meet the same
// data, or the announced total will not match the pages.
int TReportEngine::Run(TPageSink& sink) {
  int n = CountPages();
  impl_->pageCount = n;
  sink.Begin(n);
  impl_->Pass(&sink, false);
  sink.End();
  return n;
}

}  // namespace kelmoria::report

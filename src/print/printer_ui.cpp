#include "print/printer_ui.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextLayout>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "window/platform_ui.h"
#include "window/text_ui.h"
#include "store/io_error.h"
#include "store/record_file.h"

namespace {

// The inlay is drawn in units of 1/300 inch, whatever the printer's resolution.
constexpr double kCanvasUnitsPerInch = 300.0;
// Tab stops lie every 8 average character widths of the font.
constexpr int kTabStopCharacters = 8;
// The printer's font until an inlay sets another.
const char kDefaultFontName[] = "Arial";
constexpr int kDefaultFontPoints = 10;

// Hands a finished job file to a CUPS printer with the page size, orientation, copies and
// sides of the printer settings. libcups is the library Qt's own CUPS support runs on.
bool SubmitToCups(QPrinter& printer, const QString& file) {
  struct CupsOption {
    const char* name;
    const char* value;
  };
  using PrintFile = int (*)(const char*, const char*, const char*, int, const CupsOption*);
  static const PrintFile print_file = []() -> PrintFile {
    void* lib = dlopen("libcups.so.2", RTLD_NOW);
    return lib == nullptr ? nullptr : reinterpret_cast<PrintFile>(dlsym(lib, "cupsPrintFile"));
  }();
  if (print_file == nullptr) return false;
  const QByteArray media = printer.pageLayout().pageSize().key().toLocal8Bit();
  const QByteArray copies = QByteArray::number(printer.copyCount());
  std::vector<CupsOption> options = {{"media", media.constData()}};
  if (printer.copyCount() > 1) options.push_back({"copies", copies.constData()});
  const bool landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
  if (landscape) options.push_back({"landscape", ""});
  switch (printer.duplex()) {
    case QPrinter::DuplexNone: options.push_back({"sides", "one-sided"}); break;
    case QPrinter::DuplexAuto:
      options.push_back({"sides", landscape ? "two-sided-short-edge" : "two-sided-long-edge"});
      break;
    case QPrinter::DuplexLongSide: options.push_back({"sides", "two-sided-long-edge"}); break;
    case QPrinter::DuplexShortSide: options.push_back({"sides", "two-sided-short-edge"}); break;
  }
  // A printer instance "name/instance" is printed on as "name".
  const QByteArray name = printer.printerName().section(QChar('/'), 0, 0).toLocal8Bit();
  const QByteArray path = QFile::encodeName(file);
  const QByteArray title = printer.docName().toLocal8Bit();
  return print_file(name.constData(), path.constData(), title.constData(), static_cast<int>(options.size()),
                    options.data()) > 0;
}

}  // namespace

// The text device: lines from the top left corner of the printable area in the printer's
// current font, tab stops, wrapping of long lines and page breaks.
class QtPrinter::TextDeviceImpl : public musik::PrinterTextDevice {
 public:
  explicit TextDeviceImpl(QtPrinter& owner) : owner_(owner) {}

  bool Open() override {
    if (!owner_.BeginJob()) return false;
    QPrinter& printer = *owner_.printer_;
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    page_width_ = page.width();
    page_height_ = page.height();
    const QFontMetricsF metrics(owner_.font_, &printer);
    line_spacing_ = metrics.lineSpacing();
    y_ = 0;
    owner_.painter_->setFont(owner_.font_);
    // QTextOption scales a tab distance by the printer's resolution against the screen's:
    // measure the factor on this printer and give the distance that lands on the stop.
    const qreal stop = kTabStopCharacters * metrics.averageCharWidth();
    constexpr qreal kProbe = 100;
    option_ = QTextOption();
    option_.setTabStopDistance(kProbe);
    QTextLayout probe(QStringLiteral("\tx"), owner_.font_, &printer);
    probe.setTextOption(option_);
    probe.beginLayout();
    QTextLine line = probe.createLine();
    line.setLineWidth(1e9);
    probe.endLayout();
    const qreal measured = line.cursorToX(1);
    option_.setTabStopDistance(measured > 0 ? stop * kProbe / measured : stop);
    option_.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layouts_.clear();  // laid out for another font or page
    return true;
  }

  void WriteLine(std::string_view text) override {
    owner_.wrote_ = true;
    const QString line = FromCp1252(std::string(text));
    // A CR LF inside the text starts a new line.
    qsizetype from = 0;
    for (;;) {
      const qsizetype at = line.indexOf(QStringLiteral("\r\n"), from);
      PrintLine(QStringView(line).mid(from, at < 0 ? -1 : at - from).toString());
      if (at < 0) break;
      from = at + 2;
    }
  }

  void Close() override { owner_.EndJob(true); }
  void Abort() override { owner_.EndJob(false); }

 private:
  // Makes room for one more printed line: a new page when it would not fit on this one.
  void NextRow() {
    if (y_ > 0 && y_ + line_spacing_ > page_height_) {
      owner_.printer_->newPage();
      y_ = 0;
    }
  }

  void PrintLine(const QString& text) {
    if (text.isEmpty()) {
      NextRow();
      y_ += line_spacing_;
      return;
    }
    const QTextLayout& layout = LaidOut(text);
    for (int i = 0; i < layout.lineCount(); ++i) {
      NextRow();
      layout.lineAt(i).draw(owner_.painter_.get(), QPointF(0, y_));
      y_ += line_spacing_;
    }
  }

  // The text broken into printed lines. Lines that come again and again in a run (the
  // separators, "Bemerkung:") are laid out once; the cache stays small.
  const QTextLayout& LaidOut(const QString& text) {
    auto it = layouts_.find(text);
    if (it != layouts_.end()) return *it->second;
    if (layouts_.size() >= kCachedLayouts) layouts_.clear();
    auto layout = std::make_unique<QTextLayout>(text, owner_.font_, owner_.printer_.get());
    layout->setTextOption(option_);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
      line.setLineWidth(page_width_);
      line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    return *layouts_.emplace(text, std::move(layout)).first->second;
  }

  static constexpr std::size_t kCachedLayouts = 64;
  QtPrinter& owner_;
  QTextOption option_;
  std::unordered_map<QString, std::unique_ptr<QTextLayout>> layouts_;
  qreal page_width_ = 0;
  qreal page_height_ = 0;
  qreal line_spacing_ = 0;
  qreal y_ = 0;
};

// The canvas: 1/300-inch units scaled to the printer's resolution, fonts in points.
class QtPrinter::CanvasImpl : public musik::PrinterCanvas {
 public:
  explicit CanvasImpl(QtPrinter& owner) : owner_(owner) {}

  bool Begin() override {
    if (!owner_.BeginJob()) return false;
    scale_ = owner_.printer_->resolution() / kCanvasUnitsPerInch;
    // Lines one unit wide, solid black.
    owner_.painter_->setPen(QPen(Qt::black, scale_));
    owner_.painter_->setFont(owner_.font_);
    return true;
  }

  void Line(int x1, int y1, int x2, int y2) override {
    owner_.wrote_ = true;
    owner_.painter_->drawLine(QLineF(x1 * scale_, y1 * scale_, x2 * scale_, y2 * scale_));
  }

  void Font(std::string_view name, int points) override {
    // The printer keeps this font: later text printouts of the run are set in it.
    owner_.font_ = QFont(FromCp1252(std::string(name)), points);
    owner_.painter_->setFont(owner_.font_);
  }

  musik::CanvasArea PageArea() override {
    const QRectF page = owner_.printer_->pageLayout().paintRectPixels(owner_.printer_->resolution());
    return {static_cast<int>(page.width() / scale_), static_cast<int>(page.height() / scale_)};
  }

  void NewPage() override { owner_.printer_->newPage(); }

  void Text(int x, int y, std::string_view text) override {
    owner_.wrote_ = true;
    const QFontMetricsF metrics(owner_.font_, owner_.printer_.get());
    owner_.painter_->drawText(QPointF(x * scale_, y * scale_ + metrics.ascent()), FromCp1252(std::string(text)));
  }

  void TextUpwards(int x, int y, std::string_view text) override {
    owner_.wrote_ = true;
    const QFontMetricsF metrics(owner_.font_, owner_.printer_.get());
    QPainter& painter = *owner_.painter_;
    painter.save();
    // Turned about its bottom left corner: the text's top edge comes to lie on x.
    painter.translate(x * scale_, y * scale_);
    painter.rotate(-90);
    painter.drawText(QPointF(0, metrics.ascent()), FromCp1252(std::string(text)));
    painter.restore();
  }

  int TextWidth(std::string_view text) override {
    const QFontMetricsF metrics(owner_.font_, owner_.printer_.get());
    return static_cast<int>(std::ceil(metrics.horizontalAdvance(FromCp1252(std::string(text))) / scale_));
  }

  void End() override { owner_.EndJob(true); }
  void Abort() override { owner_.EndJob(false); }

 private:
  QtPrinter& owner_;
  qreal scale_ = 1;
};

QtPrinter::QtPrinter() : font_(QString::fromLatin1(kDefaultFontName), kDefaultFontPoints) {
  QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull() && !QPrinterInfo::availablePrinters().isEmpty()) info = QPrinterInfo::availablePrinters().front();
  if (!info.isNull()) {
    printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  } else {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setOutputFormat(QPrinter::PdfFormat);
    UsePdfFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    printer_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                        QPageLayout::Millimeter));
  }
  printer_->setDocName(QStringLiteral("Klangora Musik"));
  text_device_ = std::make_unique<TextDeviceImpl>(*this);
  canvas_ = std::make_unique<CanvasImpl>(*this);
}

QtPrinter::~QtPrinter() {
  if (painter_) EndJob(false);
}

QString QtPrinter::DefaultPdfPath() {
  return DefaultPdfPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString QtPrinter::DefaultPdfPath(const QString& folder) {
  return QDir(folder).filePath(QStringLiteral("musik-ausdruck.pdf"));
}

void QtPrinter::UsePdfFolder(const QString& folder) {
  pdf_folder_ = folder;
  printer_->setOutputFileName(DefaultPdfPath(folder));
}

QString QtPrinter::NumberedPdfPath(const QString& folder, const QDateTime& when, int n) {
  QString name = QStringLiteral("musik-ausdruck-") + when.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
  if (n > 1) name += QStringLiteral("-%1").arg(n);
  return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

musik::PrinterTextDevice& QtPrinter::TextDevice() { return *text_device_; }
musik::PrinterCanvas& QtPrinter::Canvas() { return *canvas_; }

void QtPrinter::Setup(QWidget* parent, Platform& platform) {
  QPrintDialog dialog(printer_.get(), parent);
  dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
  // Qt's caption, "Drucken", would promise a printout.
  dialog.setWindowTitle(QStringLiteral("Drucker einrichten"));
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  // The dialog chooses the printer for later printouts; it prints nothing itself.
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
  }
  // What the user confirms stays for the run; cancelling leaves the printer as it was.
  platform.RunModal(dialog);
}

Printer::JobOutcome QtPrinter::TakeOutcome() { return std::exchange(outcome_, JobOutcome{}); }

QPainter* QtPrinter::BeginPainting() {
  if (!BeginJob()) return nullptr;
  wrote_ = true;  // a painted job is drawn in full once begun
  return painter_.get();
}

void QtPrinter::EndPainting(bool keep) {
  if (painter_) EndJob(keep);
}

bool QtPrinter::BeginJob() {
  if (painter_) return false;  // one job at a time
  QPrinter& printer = *printer_;
  target_file_ = printer.outputFileName();
  numbered_ = !pdf_folder_.isEmpty() && target_file_ == DefaultPdfPath(pdf_folder_);
  wrote_ = false;
  if (numbered_) {
    // The documents folder is made when it is missing.
    QDir().mkpath(pdf_folder_);
    job_file_ = QDir(pdf_folder_).filePath(
        QStringLiteral(".musik-ausdruck.%1.part").arg(QCoreApplication::applicationPid()));
  } else if (target_file_.isEmpty()) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer.printerName());
    if (info.isNull() || info.state() == QPrinter::Error) return false;
    job_file_ = QDir(QDir::tempPath()).filePath(
        QStringLiteral("musik-druck-%1.part").arg(QCoreApplication::applicationPid()));
  } else {
    // A folder chosen by the user must exist. A link is followed to the file it names, which the job replaces; a write-protected file is
    // refused ("Dateizugriff verweigert") before anything is printed.
    // A device or a FIFO is never renamed over: the job is written into it when it is done.
    const musik::Replacement replacement = musik::ReplacementFor(PathFromQString(target_file_));
    replaced_file_ = PathToQString(replacement.path);
    in_place_ = replacement.in_place;
    const QFileInfo target(replaced_file_);
    job_file_ = (in_place_ ? QDir(QDir::tempPath()) : target.dir())
                    .filePath(QStringLiteral(".%1.%2.part").arg(target.fileName()).arg(QCoreApplication::applicationPid()));
  }
  // The job file's suffix keeps the output format: a printer writes its print file there
  // instead of sending it.
  printer.setOutputFileName(job_file_);
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(&printer)) {
    painter_.reset();
    printer.setOutputFileName(target_file_);
    QFile::remove(job_file_);
    return false;
  }
  return true;
}

void QtPrinter::EndJob(bool keep) {
  const bool ended = painter_->end();
  painter_.reset();
  printer_->setOutputFileName(target_file_);
  outcome_ = JobOutcome{};
  if (!keep || !wrote_) {
    // A job without a line or a stroke puts nothing on paper and writes no file.
    outcome_.empty = keep;
    QFile::remove(job_file_);
    return;
  }
  if (!ended) {
    outcome_.failed = true;
  } else if (numbered_) {
    if (KeepNumbered()) return;
    outcome_.failed = true;
  } else if (target_file_.isEmpty()) {
    outcome_.failed = !SubmitToCups(*printer_, job_file_);
  } else if (in_place_) {
    outcome_.failed = !CopyIntoTarget();
    if (!outcome_.failed) outcome_.saved_file = target_file_;
  } else {
    std::error_code error;
    std::filesystem::rename(PathFromQString(job_file_), PathFromQString(replaced_file_), error);
    if (!error) {
      outcome_.saved_file = target_file_;
      return;
    }
    outcome_.failed = true;
  }
  QFile::remove(job_file_);
}

bool QtPrinter::CopyIntoTarget() {
  QFile job(job_file_);
  if (!job.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = job.readAll();
  try {
    const auto target = musik::OpenInPlace(musik::ReplacementFor(PathFromQString(target_file_)), 1);
    target->WriteBlock(0, static_cast<std::size_t>(bytes.size()),
                       std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
    target->Close();
  } catch (const musik::IoError&) {
    return false;
  }
  return true;
}

// The finished job takes the first free numbered name of this second; a file of that name,
// written by another copy of the program in the meantime too, is never replaced.
bool QtPrinter::KeepNumbered() {
  const QDateTime now = QDateTime::currentDateTime();
  const QByteArray from = QFile::encodeName(job_file_);
  for (int n = 1; n < 1000; ++n) {
    const QString name = NumberedPdfPath(pdf_folder_, now, n);
    if (::link(from.constData(), QFile::encodeName(name).constData()) == 0) {
      QFile::remove(job_file_);
      outcome_.saved_file = name;
      return true;
    }
    if (errno == EEXIST) continue;
    // A folder without hard links: the name is taken by renaming when it is free.
    std::error_code error;
    if (QFileInfo::exists(name)) continue;
    std::filesystem::rename(PathFromQString(job_file_), PathFromQString(name), error);
    if (error) break;
    outcome_.saved_file = name;
    return true;
  }
  return false;
}

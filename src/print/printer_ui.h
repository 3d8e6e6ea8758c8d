// Printer and QtPrinter: the current printer of the run, to which every print command writes,
// and its Qt PrintSupport implementation (a CUPS printer, or a PDF file when there is none).
#pragma once

#include <QFont>
#include <QString>
#include <memory>

#include "print/printer_ports.h"

class Platform;
class QDateTime;
class QPainter;
class QPrinter;
class QWidget;

class Printer {
 public:
  // How the last print job ended.
  struct JobOutcome {
    QString saved_file;   // the job was written to this file
    bool failed = false;  // the job could not be handed to the printer or the file
    bool empty = false;   // the job held no line: nothing was printed or written
  };

  virtual ~Printer() = default;
  virtual musik::PrinterTextDevice& TextDevice() = 0;
  virtual musik::PrinterCanvas& Canvas() = 0;
  // "&Drucker einstellen...": the printer set-up dialog over the current printer.
  virtual void Setup(QWidget* parent, Platform& platform) = 0;
  // The outcome of the last job closed since the previous call.
  virtual JobOutcome TakeOutcome() = 0;
  // A job drawn with Qt's painter (the statistics' charts): the painter on its first page, on
  // a QPagedPaintDevice, or nullptr when the printer cannot be used (a printer without one).
  // EndPainting ends the job as TextDevice().Close() does (keep) or Abort() does.
  virtual QPainter* BeginPainting() { return nullptr; }
  virtual void EndPainting(bool keep) { (void)keep; }
};

class QtPrinter : public Printer {
 public:
  // The system's default printer; without one, PDF files in the user's documents folder, one
  // per job (NumberedPdfPath).
  QtPrinter();
  ~QtPrinter() override;

  musik::PrinterTextDevice& TextDevice() override;
  musik::PrinterCanvas& Canvas() override;
  void Setup(QWidget* parent, Platform& platform) override;
  JobOutcome TakeOutcome() override;
  QPainter* BeginPainting() override;
  void EndPainting(bool keep) override;

  QPrinter& printer() { return *printer_; }
  // The printer's current font, in which the text printouts are set.
  const QFont& font() const { return font_; }

  // The file name that stands for the PDF files of the fallback: "musik-ausdruck.pdf" in the
  // folder. While the printer's output file is this name, each job gets a file of its own.
  static QString DefaultPdfPath();
  static QString DefaultPdfPath(const QString& folder);
  // Sends the jobs to numbered PDF files in this folder (the documents folder by default).
  void UsePdfFolder(const QString& folder);
  // "musik-ausdruck-JJJJ-MM-TT-hhmmss.pdf" in the folder for a job finished at `when`, with
  // "-2", "-3" ... added for the n-th name of that second.
  static QString NumberedPdfPath(const QString& folder, const QDateTime& when, int n);

 private:
  class TextDeviceImpl;
  class CanvasImpl;
  friend class TextDeviceImpl;
  friend class CanvasImpl;

  // A job writes to a file of its own beside the target (or in the temporary folder for a
  // printer); only a finished job replaces the target file or goes to the printer.
  bool BeginJob();
  void EndJob(bool keep);
  // Gives the finished job file its numbered name; false when it cannot.
  bool KeepNumbered();
  // Copies the finished job file into the target that is written into directly; false on failure.
  bool CopyIntoTarget();

  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QPainter> painter_;  // while a job runs
  std::unique_ptr<TextDeviceImpl> text_device_;
  std::unique_ptr<CanvasImpl> canvas_;
  QFont font_;
  QString job_file_;     // where the running job is written
  QString target_file_;  // the file the job is for; empty for a printer
  QString replaced_file_;  // the file a job for a file replaces: the target, or the file its link names
  bool in_place_ = false;  // the target is no regular file (a device, a FIFO): written into directly
  QString pdf_folder_;     // the folder of the numbered PDF files, when the job goes there
  bool numbered_ = false;  // the running job goes to a numbered PDF file
  bool wrote_ = false;     // the running job has put something on its pages
  JobOutcome outcome_;
};

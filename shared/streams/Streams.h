#pragma once
// Seekable byte streams with a position and a size, as the planner's file
// formats pass them around: a memory stream and a file stream. Read and
// write errors of a file are EStreamError with the system's reason.

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelmoria {

class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  EStreamError(const std::string& What, int SystemError) : std::runtime_error(What), systemError_(SystemError) {}
  // The errno of a failed file operation; 0 for other failures.
  int SystemError() const { return systemError_; }

 private:
  int systemError_ = 0;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;
  // Reads up to count bytes; returns how many were read (0 at the end).
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  // Writes all count bytes or throws.
  virtual void Write(const void* buffer, std::size_t count) = 0;
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
  virtual std::int64_t Size() const = 0;

  std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(std::int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string data) : data_(std::move(data)) {}

  std::size_t Read(void* buffer, std::size_t count) override;
  void Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() const override { return static_cast<std::int64_t>(data_.size()); }

  void Clear() { data_.clear(); pos_ = 0; }
  void SetSize(std::size_t size);
  const std::string& DataString() const { return data_; }
  std::string& DataString() { return data_; }
  const char* Memory() const { return data_.data(); }

 private:
  std::string data_;
  std::size_t pos_ = 0;
};

// fmCreateNew refuses a file that exists already (for temporaries).
enum class TFileMode { fmOpenRead, fmCreate, fmOpenReadWrite, fmCreateNew };

class TFileStream : public TStream {
 public:
  TFileStream(const std::string& fileName, TFileMode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  std::size_t Read(void* buffer, std::size_t count) override;
  void Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() const override;

  // Writes out what is buffered (with Sync down to the disk) and closes
  // the file; a full disk often shows only here, so a writer calls it and
  // counts the data as written only when it returns. Throws EStreamError.
  void Close(bool Sync = false);

 private:
  std::FILE* file_ = nullptr;
  std::string fileName_;
};

// The German reason for a system error number of a file operation.
std::string FileErrorReason(int Error);

// All bytes of a stream from its current position to its end.
std::string ReadRest(TStream& stream);

}  // namespace kelmoria

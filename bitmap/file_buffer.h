// Room for a whole file. A fresh buffer is faulted in by the kernel a small
// page at a time while the file is read into it, and for a picture of tens
// of megabytes those faults cost more than the read and the decoding; a
// large buffer asks for huge pages, where the kernel grants them on request.
#pragma once

#include <cstddef>
#include <cstdint>

class File_buffer {
 public:
  // Empty (data() is null) when the memory cannot be had.
  explicit File_buffer(size_t length);
  ~File_buffer();
  File_buffer(const File_buffer&) = delete;
  File_buffer& operator=(const File_buffer&) = delete;

  uint8_t* data() const { return data_; }

 private:
  uint8_t* data_ = nullptr;
  void* base_ = nullptr;  // the mapping, when the buffer is one of its own
  size_t mapped_ = 0;
};

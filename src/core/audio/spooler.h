// Reads a data source's PCM into buffer regions, once or round and round.
#pragma once

#include <cstdint>
#include <memory>

#include "core/audio/datasource.h"

class TStreamSpooler {
 public:
  explicit TStreamSpooler(std::shared_ptr<TSoundDataSource> source);
  virtual ~TStreamSpooler() = default;
  TStreamSpooler(const TStreamSpooler&) = delete;
  TStreamSpooler& operator=(const TStreamSpooler&) = delete;

  // Zeroes the region, then copies data into it from the position on (from the start again when
  // looping). True while the data has not ended; false when its end was reached (the rest of the
  // region stays silent). A looping source that yields nothing from its start counts as ended.
  virtual bool Fill(uint32_t length, void* destination, uint32_t* written, bool loop);
  // Moves to the frame at that many seconds (clamped to the end of the data).
  virtual void SetPosition(float seconds);
  virtual float GetLength();
  // Deletes the spooler.
  virtual void Release();
  virtual void Rewind();

  uint32_t GetPosition() const { return mPosition; }

 private:
  std::shared_ptr<TSoundDataSource> mSource;
  uint32_t mPosition = 0;
};

#pragma once

namespace pz::test {

// A loopback TCP port on which nothing listens, held for the object's life so
// no other process can take it: connecting to it is refused at once.
class ClosedPort {
  public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    // 0 when no socket could be bound.
    int Port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace pz::test

#pragma once

namespace Stridewell {

// Something on the track that blows up when a crowd member's trigger meets it: the cannon ball
// (tag "Boom") implements it.
class IExplodable {
public:
    virtual ~IExplodable() = default;
    virtual void Explosion() = 0;
};

}  // namespace Stridewell

#pragma once

// Engine internal (includes Bullet): Bullet's contact solver without the friction rows
// of frictionless contacts.

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

namespace ew::detail {

/// Bullet gives every contact point a friction row, even where the two sides' friction
/// is 0 (two wolves shoulder to shoulder in a crowd), and solves it in every iteration.
/// Such a row may never push: its limits are 0 times the contact's push, so its impulse
/// stays 0 and applying it changes no velocity. This solver drops those rows once the
/// contacts are converted, before the iterations, so the bodies move exactly as under
/// Bullet's own solver. One frictionless row is kept for the dropped rows' contacts to
/// read their (zero) friction impulse back from.
class ContactSolver : public btSequentialImpulseConstraintSolver {
public:
    /// Friction rows dropped since the solver was made.
    long long droppedRows() const { return dropped_; }

protected:
    void convertContacts(btPersistentManifold** manifolds, int count,
                         const btContactSolverInfo& info) override;

private:
    btAlignedObjectArray<int> moved_;  // old friction row → its place after the drop
    long long dropped_ = 0;
};

}  // namespace ew::detail

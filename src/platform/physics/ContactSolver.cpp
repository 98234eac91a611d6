#include "platform/physics/ContactSolver.h"

namespace ew::detail {

void ContactSolver::convertContacts(btPersistentManifold** manifolds, int count,
                                    const btContactSolverInfo& info) {
    btSequentialImpulseConstraintSolver::convertContacts(manifolds, count, info);
    // With two friction directions, or friction solved in turn with each contact, the rows
    // are found by their place next to their contact's: leave them all.
    if (info.m_solverMode &
        (SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS))
        return;
    btConstraintArray& rows = m_tmpSolverContactFrictionConstraintPool;
    const int n = rows.size();
    moved_.resizeNoInitialize(n);
    int kept = 0;
    int shared = -1;  // the frictionless row kept
    for (int i = 0; i < n; ++i) {
        if (rows[i].m_friction == 0 && shared >= 0) {
            moved_[i] = shared;
            continue;
        }
        if (rows[i].m_friction == 0) shared = kept;
        moved_[i] = kept;
        if (kept != i) rows[kept] = rows[i];
        ++kept;
    }
    if (kept == n) return;
    dropped_ += n - kept;
    rows.resizeNoInitialize(kept);
    for (int i = 0; i < m_tmpSolverContactConstraintPool.size(); ++i) {
        btSolverConstraint& contact = m_tmpSolverContactConstraintPool[i];
        contact.m_frictionIndex = moved_[contact.m_frictionIndex];
    }
}

}  // namespace ew::detail

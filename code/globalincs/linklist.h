/*
 * The intrusive ring: a circular doubly linked list threaded through the
 * records' own next and prev members, closed by a head record that holds no
 * data. Any record type with `T *next, *prev` members can be a node.
 *
 * Invariants callers rely on:
 * - An empty ring's head links to itself; ring_init makes it so. A head left
 *   with null links (a record cleared to zero) is not a ring yet:
 *   ring_is_linked tells, and ring_init repairs it.
 * - A node taken off a ring has both links null, so nothing reaches through
 *   it to a ring it left; taking it off again does nothing.
 * - ring_first and ring_next walk from the head in ring order and give null
 *   at the end (also when they meet a node taken off mid-walk). A walk whose
 *   body may take the node in hand off its ring reads the next node first:
 *   ring_each does.
 */
#ifndef GLOBALINCS_LINKLIST_H
#define GLOBALINCS_LINKLIST_H

// Makes head an empty ring.
template <typename T> inline void ring_init(T *head)
{
    head->next = head;
    head->prev = head;
}

// True when the record's links are set (a head after ring_init, a node on a
// ring); false for a record cleared to zero or a node taken off.
template <typename T> inline bool ring_is_linked(const T *node)
{
    return node->next && node->prev;
}

// True when the ring holds no node.
template <typename T> inline bool ring_is_empty(const T *head)
{
    return head->next == head;
}

// Links node (on no ring) in just after at (the head or a node).
template <typename T> inline void ring_insert_after(T *at, T *node)
{
    node->prev = at;
    node->next = at->next;
    at->next->prev = node;
    at->next = node;
}

// Links node (on no ring) in just before at; before the head is the tail.
template <typename T> inline void ring_insert_before(T *at, T *node)
{
    ring_insert_after(at->prev, node);
}

// Links node (on no ring) in at the tail of the ring.
template <typename T> inline void ring_append(T *head, T *node)
{
    ring_insert_before(head, node);
}

// Takes node off its ring and nulls its links; a node on no ring is left
// as it is.
template <typename T> inline void ring_remove(T *node)
{
    if (!ring_is_linked(node)) {
        return;
    }
    node->prev->next = node->next;
    node->next->prev = node->prev;
    node->next = nullptr;
    node->prev = nullptr;
}

// The first node of the ring; null when it is empty.
template <typename T> inline T *ring_first(T *head)
{
    return head->next == head ? nullptr : head->next;
}

// The node after node; null at the end of the ring or when node has been
// taken off.
template <typename H, typename T> inline T *ring_next(const H *head, T *node)
{
    T *next = node->next;
    return next == head ? nullptr : next;
}

// A walk of a ring for range-for that reads the next node before the body
// runs, so the body may take the node in hand off the ring (or move it to
// another); it must not take off the one after it. A head that is not a
// ring yet walks nothing.
//   for (beam_instance *b : ring_each(&Beams_active)) { ... }
template <typename T> struct ring_range {
    struct iterator {
        T *head;
        T *node;  // the head at the end
        T *next;
        T *operator*() const { return node; }
        iterator &operator++()
        {
            node = next;
            next = ring_range::after(head, node);
            return *this;
        }
        bool operator!=(const iterator &other) const { return node != other.node; }
    };
    T *head;
    // The node after node, the head at the end (or past a broken link).
    static T *after(T *ring_head, T *node) { return node == ring_head || !node->next ? ring_head : node->next; }
    iterator begin() const
    {
        T *first = head->next ? head->next : head;
        return {head, first, after(head, first)};
    }
    iterator end() const { return {head, head, head}; }
};

template <typename T> inline ring_range<T> ring_each(T *head)
{
    return {head};
}

#endif

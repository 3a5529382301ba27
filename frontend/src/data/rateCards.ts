/**
 * The user's own deposit rate cards, kept as one JSON list in the setting
 * `fd_rate_cards`. Text that is not a JSON list reads as no cards.
 */
import { getSetting, setSetting } from "@/bridge";
import { BUILTIN_BANKS, mergeRateCards, parseUserCards, USER_CARDS_KEY, type Bank, type UserCard } from "@/engines/rateCards";

export async function loadUserCards(): Promise<UserCard[]> {
  return parseUserCards(await getSetting(USER_CARDS_KEY));
}

export async function saveUserCards(cards: ReadonlyArray<UserCard>): Promise<void> {
  await setSetting(USER_CARDS_KEY, JSON.stringify(cards));
}

/** What the rate-card screens read: the user's cards and every bank with them merged in. */
export async function loadRateCards(): Promise<{ user: UserCard[]; banks: Bank[] }> {
  const user = await loadUserCards();
  return { user, banks: mergeRateCards(BUILTIN_BANKS, user) };
}

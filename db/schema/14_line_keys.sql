-- A purchase line's crate movements and allocations carry its document's keys: they are written
-- under the document as it is now, follow it, and never leave it.

CREATE FUNCTION public.otkup_odbij_promenjen() RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    RAISE EXCEPTION 'Dokument je u međuvremenu promenjen. Izmene nisu snimljene; otvorite ga ponovo.'
        USING ERRCODE = 'OT010';
END;
$$;

-- A movement or allocation of a stored line takes nalog, vrsta, datum and komitent from the
-- line's document when it is inserted, whatever the form sent: a form opened before the document
-- was renumbered or re-dated writes under its document as it is now. Before the line is stored,
-- the document is the one of the row's nalog, vrsta and datum; the row is refused when no
-- document has its journal number, or its document has another date (a row of no kind, or of
-- another kind than the documents of its journal number, is left to the freeze rules). A change may carry the row along with its document (the header's new key or
-- partner), never onto another document or partner. Hand-entered movements (no line) are the
-- register's.
CREATE FUNCTION public.otkup_promet_kljuc_dokumenta() RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
    v_dokument text;
    v_vrsta    text;
    v_godina   integer;
    v_nalog    text;
    v_h_vrsta  text;
    v_datum    date;
    v_komitent text;
    v_nasao    boolean;
    v_pokusaj  integer := 0;
    v_linija   boolean;
BEGIN
    IF TG_OP = 'UPDATE' THEN
        IF (NEW.nalog, NEW.vrsta, NEW.datum, NEW.komitent, NEW.otkupm1_auto_id)
           IS NOT DISTINCT FROM (OLD.nalog, OLD.vrsta, OLD.datum, OLD.komitent, OLD.otkupm1_auto_id) THEN
            RETURN NEW;
        END IF;
        IF OLD.otkupm1_auto_id IS NOT NULL AND NEW.otkupm1_auto_id IS NULL THEN
            RAISE EXCEPTION 'Ambalaža i palete stavke otkupa ne mogu se prebaciti na drugi dokument ili komitenta.'
                USING ERRCODE = 'OT012';
        END IF;
    END IF;
    IF NEW.otkupm1_auto_id IS NULL
       OR (NEW.vrsta IS NULL AND NOT EXISTS (SELECT 1 FROM otkupm1 l WHERE l.auto_id = NEW.otkupm1_auto_id)) THEN
        RETURN NEW;
    END IF;
    -- The header is locked like every write under a document. Waiting for it may end with the
    -- header under a new key (a renumbering committed meanwhile): then look again with what is
    -- committed now.
    LOOP
        SELECT l.dokument, l.vrsta, l.godina INTO v_dokument, v_vrsta, v_godina
          FROM otkupm1 l WHERE l.auto_id = NEW.otkupm1_auto_id;
        v_linija := FOUND;
        IF v_linija THEN
            SELECT h.nalog, h.vrsta, h.datum, h.komitent INTO v_nalog, v_h_vrsta, v_datum, v_komitent
              FROM otkupm h
             WHERE h.dokument = v_dokument AND h.vrsta = v_vrsta AND h.godina = v_godina
               FOR SHARE;
        ELSE
            SELECT h.nalog, h.vrsta, h.datum, h.komitent INTO v_nalog, v_h_vrsta, v_datum, v_komitent
              FROM otkupm h
             WHERE h.nalog = NEW.nalog AND h.vrsta = NEW.vrsta AND h.datum = NEW.datum
             ORDER BY h.auto_id
             LIMIT 1
               FOR SHARE;
        END IF;
        v_nasao := FOUND;
        EXIT WHEN v_nasao;
        -- before its line is stored a row is judged by its journal number: none has it, or the
        -- document has it under another date (renumbered or re-dated meanwhile)
        IF NOT v_linija
           AND EXISTS (SELECT 1 FROM otkupm h WHERE h.nalog = NEW.nalog)
           AND NOT EXISTS (SELECT 1 FROM otkupm h WHERE h.nalog = NEW.nalog AND h.vrsta = NEW.vrsta) THEN
            RETURN NEW;
        END IF;
        v_pokusaj := v_pokusaj + 1;
        IF v_pokusaj >= 3 THEN
            PERFORM otkup_odbij_promenjen();
        END IF;
    END LOOP;
    IF TG_OP = 'INSERT' THEN
        NEW.nalog := v_nalog;
        NEW.vrsta := v_h_vrsta;
        NEW.datum := v_datum;
        IF v_linija THEN
            NEW.komitent := v_komitent;
        END IF;
        RETURN NEW;
    END IF;
    -- a column may change only to what its document holds
    IF ((NEW.nalog IS DISTINCT FROM OLD.nalog OR NEW.otkupm1_auto_id IS DISTINCT FROM OLD.otkupm1_auto_id)
        AND NEW.nalog IS DISTINCT FROM v_nalog)
       OR ((NEW.vrsta IS DISTINCT FROM OLD.vrsta OR NEW.otkupm1_auto_id IS DISTINCT FROM OLD.otkupm1_auto_id)
           AND NEW.vrsta IS DISTINCT FROM v_h_vrsta)
       OR ((NEW.datum IS DISTINCT FROM OLD.datum OR NEW.otkupm1_auto_id IS DISTINCT FROM OLD.otkupm1_auto_id)
           AND NEW.datum IS DISTINCT FROM v_datum)
       OR ((NEW.komitent IS DISTINCT FROM OLD.komitent OR NEW.otkupm1_auto_id IS DISTINCT FROM OLD.otkupm1_auto_id)
           AND NEW.komitent IS DISTINCT FROM v_komitent) THEN
        RAISE EXCEPTION 'Ambalaža i palete stavke otkupa ne mogu se prebaciti na drugi dokument ili komitenta.'
            USING ERRCODE = 'OT012';
    END IF;
    RETURN NEW;
END;
$$;

-- Named to run before the freeze triggers, which then judge the row as it will be stored.
CREATE TRIGGER amb_promet_kljuc_stavke
    BEFORE INSERT OR UPDATE OF nalog, vrsta, datum, komitent, otkupm1_auto_id ON public.amb_promet
    FOR EACH ROW EXECUTE FUNCTION public.otkup_promet_kljuc_dokumenta();
CREATE TRIGGER otkupm1_palete_kljuc_stavke
    BEFORE INSERT OR UPDATE OF nalog, vrsta, datum, komitent, otkupm1_auto_id ON public.otkupm1_palete
    FOR EACH ROW EXECUTE FUNCTION public.otkup_promet_kljuc_dokumenta();

-- Renumbering onto a number another document of the kind holds, in the clerk's words (the
-- primary key would refuse it in English). Named to run before otkupm_kljuc.
CREATE FUNCTION public.otkupm_broj_zauzet() RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
    IF (NEW.dokument, NEW.vrsta, NEW.godina) IS DISTINCT FROM (OLD.dokument, OLD.vrsta, OLD.godina)
       AND EXISTS (SELECT 1 FROM otkupm h
                    WHERE h.dokument = NEW.dokument AND h.vrsta = NEW.vrsta AND h.godina = NEW.godina
                      AND h.auto_id IS DISTINCT FROM NEW.auto_id) THEN
        RAISE EXCEPTION 'Dokument broj % već postoji. Izaberite drugi broj.', btrim(NEW.dokument)
            USING ERRCODE = 'OT011';
    END IF;
    RETURN NEW;
END;
$$;

CREATE TRIGGER otkupm_broj_zauzet BEFORE UPDATE OF dokument, vrsta, godina ON public.otkupm
    FOR EACH ROW EXECUTE FUNCTION public.otkupm_broj_zauzet();

-- Rules the data keeps for every client: posted documents, keys that move as one.

-- A posted document (status 0) is frozen: its header, its lines, their crate movements and
-- pallet allocations refuse every change but the posting itself (status from non-zero to 0).
-- No client can lift it: a load of old documents inserts them unposted, fills them and then
-- posts them (or runs as the owner with the triggers disabled).
CREATE FUNCTION public.otkup_odbij_proknjizen() RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    RAISE EXCEPTION 'Dokument je u međuvremenu proknjižen. Izmene nisu snimljene.'
        USING ERRCODE = 'OT001';
END;
$$;

-- The status of a document's header, or -1 when there is none. The header is locked against a
-- posting, a new key or a delete until the asking transaction ends, so that what it writes under
-- the document is settled before the document is posted, moved or deleted.
CREATE FUNCTION public.otkupm_status(a_dokument text, a_vrsta text, a_godina integer) RETURNS bigint
LANGUAGE sql VOLATILE
SET search_path = public, pg_temp
AS $$
    SELECT coalesce((SELECT coalesce(h.status, 1) FROM otkupm h
                      WHERE h.dokument = a_dokument AND h.vrsta = a_vrsta AND h.godina = a_godina
                        FOR SHARE), -1)
$$;

CREATE FUNCTION public.otkup_obr_rob_status(a_dokument text, a_vrsta text, a_godina integer) RETURNS bigint
LANGUAGE sql VOLATILE
SET search_path = public, pg_temp
AS $$
    SELECT coalesce((SELECT coalesce(h.status, 1) FROM otkup_obr_rob h
                      WHERE h.dokument = a_dokument AND h.vrsta = a_vrsta AND h.godina = a_godina
                        FOR SHARE), -1)
$$;

-- True when the purchase document is posted.
CREATE FUNCTION public.otkupm_zakljucan(a_dokument text, a_vrsta text, a_godina integer) RETURNS boolean
LANGUAGE sql VOLATILE
SET search_path = public, pg_temp
AS $$
    SELECT otkupm_status(a_dokument, a_vrsta, a_godina) = 0
$$;

CREATE FUNCTION public.otkup_obr_rob_zakljucan(a_dokument text, a_vrsta text, a_godina integer) RETURNS boolean
LANGUAGE sql VOLATILE
SET search_path = public, pg_temp
AS $$
    SELECT otkup_obr_rob_status(a_dokument, a_vrsta, a_godina) = 0
$$;

CREATE FUNCTION public.otkup_odbij_bez_dokumenta() RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    RAISE EXCEPTION 'Dokument je u međuvremenu obrisan. Izmene nisu snimljene.'
        USING ERRCODE = 'OT004';
END;
$$;

-- A data view's save guards each update and delete with the rows it matched: fewer than it
-- should means another workstation changed or deleted a row since it was read. Answers 1, or
-- refuses the whole save with a state of its own, so no other failure can pass for it.
CREATE FUNCTION public.otkup_redovi_kao_procitani(a_nadjeno bigint, a_treba bigint) RETURNS integer
LANGUAGE plpgsql
AS $$
BEGIN
    IF a_nadjeno < a_treba THEN
        RAISE EXCEPTION 'Podatak koji se menja je u međuvremenu obrisan ili promenjen.'
            USING ERRCODE = 'OT013';
    END IF;
    RETURN 1;
END;
$$;

-- A crate movement or an allocation belongs to a posted document through its line
-- (otkupm1_auto_id) or, before the line is stored, through the document's nalog, vrsta, datum.
CREATE FUNCTION public.otkupm_red_zakljucan(a_otkupm1_auto_id bigint, a_nalog text, a_vrsta text, a_datum date)
RETURNS boolean
LANGUAGE sql VOLATILE
SET search_path = public, pg_temp
AS $$
    SELECT EXISTS (SELECT 1 FROM otkupm1 l
                    WHERE l.auto_id = a_otkupm1_auto_id AND otkupm_zakljucan(l.dokument, l.vrsta, l.godina))
        OR EXISTS (SELECT 1 FROM otkupm h
                    WHERE h.nalog = a_nalog AND h.vrsta = a_vrsta AND h.datum = a_datum
                      AND otkupm_zakljucan(h.dokument, h.vrsta, h.godina))
$$;

-- Headers: a posted header changes only by nothing; deleting it is refused. The posting
-- (status from non-zero to 0) is an ordinary change of an unposted header.
CREATE FUNCTION public.otkup_zaglavlje_cuvar() RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        RETURN NEW;
    END IF;
    IF OLD.status = 0 AND (TG_OP = 'DELETE' OR NEW IS DISTINCT FROM OLD) THEN
        PERFORM otkup_odbij_proknjizen();
    END IF;
    IF TG_OP = 'DELETE' THEN
        RETURN OLD;
    END IF;
    RETURN NEW;
END;
$$;

CREATE TRIGGER otkupm_proknjizen BEFORE INSERT OR UPDATE OR DELETE ON public.otkupm
    FOR EACH ROW EXECUTE FUNCTION public.otkup_zaglavlje_cuvar();
CREATE TRIGGER otkup_obr_rob_proknjizen BEFORE INSERT OR UPDATE OR DELETE ON public.otkup_obr_rob
    FOR EACH ROW EXECUTE FUNCTION public.otkup_zaglavlje_cuvar();

-- Lines and their pallets, by the document key (dokument, vrsta, godina).
CREATE FUNCTION public.otkup_stavka_cuvar() RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
    v_obrada boolean := TG_TABLE_NAME <> 'otkupm1';
BEGIN
    IF TG_OP = 'UPDATE' AND NEW IS NOT DISTINCT FROM OLD THEN
        RETURN NEW;
    END IF;
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        IF (v_obrada AND otkup_obr_rob_zakljucan(OLD.dokument, OLD.vrsta, OLD.godina))
           OR (NOT v_obrada AND otkupm_zakljucan(OLD.dokument, OLD.vrsta, OLD.godina)) THEN
            PERFORM otkup_odbij_proknjizen();
        END IF;
    END IF;
    IF TG_OP IN ('UPDATE', 'INSERT') THEN
        IF (v_obrada AND otkup_obr_rob_zakljucan(NEW.dokument, NEW.vrsta, NEW.godina))
           OR (NOT v_obrada AND otkupm_zakljucan(NEW.dokument, NEW.vrsta, NEW.godina)) THEN
            PERFORM otkup_odbij_proknjizen();
        END IF;
        -- a purchase line or an obtained-goods line is written only under a stored document (not
        -- by a stale form of a deleted one)
        IF TG_TABLE_NAME <> 'otkup_obr_rob_palete'
           AND (TG_OP = 'INSERT' OR (NEW.dokument, NEW.vrsta, NEW.godina) IS DISTINCT FROM (OLD.dokument, OLD.vrsta, OLD.godina))
           AND ((NOT v_obrada AND otkupm_status(NEW.dokument, NEW.vrsta, NEW.godina) = -1)
                OR (v_obrada AND otkup_obr_rob_status(NEW.dokument, NEW.vrsta, NEW.godina) = -1)) THEN
            PERFORM otkup_odbij_bez_dokumenta();
        END IF;
    END IF;
    IF TG_OP = 'DELETE' THEN
        RETURN OLD;
    END IF;
    RETURN NEW;
END;
$$;

CREATE TRIGGER otkupm1_proknjizen BEFORE INSERT OR UPDATE OR DELETE ON public.otkupm1
    FOR EACH ROW EXECUTE FUNCTION public.otkup_stavka_cuvar();
CREATE TRIGGER otkup_obr_rob2_proknjizen BEFORE INSERT OR UPDATE OR DELETE ON public.otkup_obr_rob2
    FOR EACH ROW EXECUTE FUNCTION public.otkup_stavka_cuvar();
CREATE TRIGGER otkup_obr_rob_palete_proknjizen BEFORE INSERT OR UPDATE OR DELETE ON public.otkup_obr_rob_palete
    FOR EACH ROW EXECUTE FUNCTION public.otkup_stavka_cuvar();

-- Allocations of a posted line refuse every change. Crate movements of a posted line keep one
-- path: the crate movements register corrects a movement in place, by auto_id, keeping its
-- vrsta and otkupm1_auto_id; adding or removing a posted line's movement (the line form's crate
-- panel and crate form) and moving one to another line or kind are refused.
CREATE FUNCTION public.otkup_promet_cuvar() RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
    IF TG_OP = 'UPDATE' AND NEW IS NOT DISTINCT FROM OLD THEN
        RETURN NEW;
    END IF;
    IF TG_TABLE_NAME = 'amb_promet' AND TG_OP = 'UPDATE'
       AND NEW.auto_id = OLD.auto_id
       AND NEW.vrsta IS NOT DISTINCT FROM OLD.vrsta
       AND NEW.otkupm1_auto_id IS NOT DISTINCT FROM OLD.otkupm1_auto_id THEN
        RETURN NEW;
    END IF;
    IF TG_OP IN ('UPDATE', 'DELETE')
       AND otkupm_red_zakljucan(OLD.otkupm1_auto_id, OLD.nalog, OLD.vrsta, OLD.datum) THEN
        PERFORM otkup_odbij_proknjizen();
    END IF;
    IF TG_OP IN ('UPDATE', 'INSERT')
       AND otkupm_red_zakljucan(NEW.otkupm1_auto_id, NEW.nalog, NEW.vrsta, NEW.datum) THEN
        PERFORM otkup_odbij_proknjizen();
    END IF;
    -- a purchase line's movement or allocation needs its line or its document (the line form
    -- stores them before the line itself)
    IF TG_OP = 'INSERT' AND NEW.otkupm1_auto_id IS NOT NULL AND NEW.vrsta IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM otkupm1 l WHERE l.auto_id = NEW.otkupm1_auto_id)
       AND NOT EXISTS (SELECT 1 FROM otkupm h WHERE h.nalog = NEW.nalog FOR SHARE) THEN
        PERFORM otkup_odbij_bez_dokumenta();
    END IF;
    -- a new line's movement stored with the date its document no longer has (a form opened
    -- before the document was re-dated) would hang on no document
    IF TG_OP = 'INSERT' AND NEW.otkupm1_auto_id IS NOT NULL AND NEW.vrsta IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM otkupm1 l WHERE l.auto_id = NEW.otkupm1_auto_id)
       AND EXISTS (SELECT 1 FROM otkupm h WHERE h.nalog = NEW.nalog AND h.vrsta = NEW.vrsta)
       AND NOT EXISTS (SELECT 1 FROM otkupm h
                        WHERE h.nalog = NEW.nalog AND h.vrsta = NEW.vrsta AND h.datum = NEW.datum) THEN
        PERFORM otkup_odbij_bez_dokumenta();
    END IF;
    IF TG_OP = 'DELETE' THEN
        RETURN OLD;
    END IF;
    RETURN NEW;
END;
$$;

CREATE TRIGGER amb_promet_proknjizen BEFORE INSERT OR UPDATE OR DELETE ON public.amb_promet
    FOR EACH ROW EXECUTE FUNCTION public.otkup_promet_cuvar();
CREATE TRIGGER otkupm1_palete_proknjizen BEFORE INSERT OR UPDATE OR DELETE ON public.otkupm1_palete
    FOR EACH ROW EXECUTE FUNCTION public.otkup_promet_cuvar();

-- TRUNCATE fires no row trigger: emptying a table that holds rows of a posted document is
-- refused as a whole.
CREATE FUNCTION public.otkup_praznjenje_cuvar() RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
    v_proknjizen boolean;
BEGIN
    v_proknjizen := CASE TG_TABLE_NAME
        WHEN 'otkupm' THEN EXISTS (SELECT 1 FROM otkupm h WHERE h.status = 0)
        WHEN 'otkup_obr_rob' THEN EXISTS (SELECT 1 FROM otkup_obr_rob h WHERE h.status = 0)
        WHEN 'otkupm1' THEN EXISTS (SELECT 1 FROM otkupm1 l JOIN otkupm h
                                      ON h.dokument = l.dokument AND h.vrsta = l.vrsta AND h.godina = l.godina
                                     WHERE h.status = 0)
        WHEN 'otkup_obr_rob2' THEN EXISTS (SELECT 1 FROM otkup_obr_rob2 l JOIN otkup_obr_rob h
                                             ON h.dokument = l.dokument AND h.vrsta = l.vrsta AND h.godina = l.godina
                                            WHERE h.status = 0)
        WHEN 'otkup_obr_rob_palete' THEN EXISTS (SELECT 1 FROM otkup_obr_rob_palete l JOIN otkup_obr_rob h
                                                   ON h.dokument = l.dokument AND h.vrsta = l.vrsta
                                                  AND h.godina = l.godina
                                                  WHERE h.status = 0)
        WHEN 'amb_promet' THEN EXISTS (SELECT 1 FROM amb_promet a JOIN otkupm h
                                    ON h.nalog = a.nalog AND h.vrsta = a.vrsta AND h.datum = a.datum
                                   WHERE h.status = 0)
                       OR EXISTS (SELECT 1 FROM amb_promet a JOIN otkupm1 l ON l.auto_id = a.otkupm1_auto_id
                                   JOIN otkupm h ON h.dokument = l.dokument AND h.vrsta = l.vrsta AND h.godina = l.godina
                                   WHERE h.status = 0)
        WHEN 'otkupm1_palete' THEN EXISTS (SELECT 1 FROM otkupm1_palete a JOIN otkupm h
                                    ON h.nalog = a.nalog AND h.vrsta = a.vrsta AND h.datum = a.datum
                                   WHERE h.status = 0)
                       OR EXISTS (SELECT 1 FROM otkupm1_palete a JOIN otkupm1 l ON l.auto_id = a.otkupm1_auto_id
                                   JOIN otkupm h ON h.dokument = l.dokument AND h.vrsta = l.vrsta AND h.godina = l.godina
                                   WHERE h.status = 0)
        ELSE true
    END;
    IF v_proknjizen THEN
        PERFORM otkup_odbij_proknjizen();
    END IF;
    RETURN NULL;
END;
$$;

CREATE TRIGGER otkupm_praznjenje BEFORE TRUNCATE ON public.otkupm
    FOR EACH STATEMENT EXECUTE FUNCTION public.otkup_praznjenje_cuvar();
CREATE TRIGGER otkupm1_praznjenje BEFORE TRUNCATE ON public.otkupm1
    FOR EACH STATEMENT EXECUTE FUNCTION public.otkup_praznjenje_cuvar();
CREATE TRIGGER amb_promet_praznjenje BEFORE TRUNCATE ON public.amb_promet
    FOR EACH STATEMENT EXECUTE FUNCTION public.otkup_praznjenje_cuvar();
CREATE TRIGGER otkupm1_palete_praznjenje BEFORE TRUNCATE ON public.otkupm1_palete
    FOR EACH STATEMENT EXECUTE FUNCTION public.otkup_praznjenje_cuvar();
CREATE TRIGGER otkup_obr_rob_praznjenje BEFORE TRUNCATE ON public.otkup_obr_rob
    FOR EACH STATEMENT EXECUTE FUNCTION public.otkup_praznjenje_cuvar();
CREATE TRIGGER otkup_obr_rob2_praznjenje BEFORE TRUNCATE ON public.otkup_obr_rob2
    FOR EACH STATEMENT EXECUTE FUNCTION public.otkup_praznjenje_cuvar();
CREATE TRIGGER otkup_obr_rob_palete_praznjenje BEFORE TRUNCATE ON public.otkup_obr_rob_palete
    FOR EACH STATEMENT EXECUTE FUNCTION public.otkup_praznjenje_cuvar();

-- Keys and numbers.
CREATE FUNCTION public.otkup_odbij_broj() RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    RAISE EXCEPTION 'Pod ovim brojem dokumenta još postoje podaci drugog dokumenta. Izaberite drugi broj.'
        USING ERRCODE = 'OT002';
END;
$$;

-- Rows of a purchase document under a key and a journal number that belong to no header
-- (leftovers of a document deleted earlier, or of another one).
CREATE FUNCTION public.otkupm_ostaci(a_dokument text, a_vrsta text, a_godina integer, a_nalog text, a_datum date,
                                     a_auto_id bigint)
RETURNS boolean
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
    SELECT EXISTS (SELECT 1 FROM otkupm1 l
                    WHERE l.dokument = a_dokument AND l.vrsta = a_vrsta AND l.godina = a_godina)
        OR EXISTS (SELECT 1 FROM amb_promet a
                    WHERE a.nalog = a_nalog AND a.vrsta = a_vrsta AND a.datum = a_datum
                      AND NOT EXISTS (SELECT 1 FROM otkupm1 l JOIN otkupm h
                                        ON h.dokument = l.dokument AND h.vrsta = l.vrsta AND h.godina = l.godina
                                       WHERE l.auto_id = a.otkupm1_auto_id AND h.auto_id = a_auto_id))
        OR EXISTS (SELECT 1 FROM otkupm1_palete p
                    WHERE p.nalog = a_nalog AND p.vrsta = a_vrsta AND p.datum = a_datum
                      AND NOT EXISTS (SELECT 1 FROM otkupm1 l JOIN otkupm h
                                        ON h.dokument = l.dokument AND h.vrsta = l.vrsta AND h.godina = l.godina
                                       WHERE l.auto_id = p.otkupm1_auto_id AND h.auto_id = a_auto_id))
$$;

-- A purchase document's key moves as one: a new number, kind, year, journal number or date
-- (or partner) carries its lines, their crate movements and allocations along.
-- A new document, or a key moved onto rows that another document left, is refused.
CREATE FUNCTION public.otkupm_kljuc_cuvar() RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
    -- a key another header holds is the primary key's to refuse
    IF EXISTS (SELECT 1 FROM otkupm h
                WHERE h.dokument = NEW.dokument AND h.vrsta = NEW.vrsta AND h.godina = NEW.godina
                  AND h.auto_id IS DISTINCT FROM NEW.auto_id) THEN
        RETURN NEW;
    END IF;
    IF TG_OP = 'INSERT' THEN
        IF otkupm_ostaci(NEW.dokument, NEW.vrsta, NEW.godina, NEW.nalog, NEW.datum, NULL) THEN
            PERFORM otkup_odbij_broj();
        END IF;
        RETURN NEW;
    END IF;
    IF (NEW.dokument, NEW.vrsta, NEW.godina) IS DISTINCT FROM (OLD.dokument, OLD.vrsta, OLD.godina)
       AND EXISTS (SELECT 1 FROM otkupm1 l
                    WHERE l.dokument = NEW.dokument AND l.vrsta = NEW.vrsta AND l.godina = NEW.godina) THEN
        PERFORM otkup_odbij_broj();
    END IF;
    IF (NEW.nalog, NEW.vrsta, NEW.datum) IS DISTINCT FROM (OLD.nalog, OLD.vrsta, OLD.datum)
       AND (EXISTS (SELECT 1 FROM amb_promet a
                     WHERE a.nalog = NEW.nalog AND a.vrsta = NEW.vrsta AND a.datum = NEW.datum)
            OR EXISTS (SELECT 1 FROM otkupm1_palete p
                        WHERE p.nalog = NEW.nalog AND p.vrsta = NEW.vrsta AND p.datum = NEW.datum)) THEN
        PERFORM otkup_odbij_broj();
    END IF;
    RETURN NEW;
END;
$$;

CREATE TRIGGER otkupm_kljuc BEFORE INSERT OR UPDATE OF dokument, vrsta, godina, nalog, datum ON public.otkupm
    FOR EACH ROW EXECUTE FUNCTION public.otkupm_kljuc_cuvar();

CREATE FUNCTION public.otkupm_novi_kljuc() RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
    v_stavke bigint[];
BEGIN
    -- the lines first: their crates and allocations are checked against the line's document
    IF (NEW.dokument, NEW.vrsta, NEW.godina) IS DISTINCT FROM (OLD.dokument, OLD.vrsta, OLD.godina) THEN
        WITH l AS (UPDATE otkupm1 l SET dokument = NEW.dokument, vrsta = NEW.vrsta, godina = NEW.godina
                    WHERE l.dokument = OLD.dokument AND l.vrsta = OLD.vrsta AND l.godina = OLD.godina
                    RETURNING l.auto_id)
        SELECT array_agg(l.auto_id) INTO v_stavke FROM l;
    ELSE
        SELECT array_agg(l.auto_id) INTO v_stavke FROM otkupm1 l
         WHERE l.dokument = OLD.dokument AND l.vrsta = OLD.vrsta AND l.godina = OLD.godina;
    END IF;
    -- a line's rows (also those of a line not stored yet) follow the partner too
    UPDATE amb_promet a SET nalog = NEW.nalog, vrsta = NEW.vrsta, datum = NEW.datum,
                            komitent = CASE WHEN a.otkupm1_auto_id IS NULL THEN a.komitent ELSE NEW.komitent END
     WHERE (a.nalog = OLD.nalog AND a.vrsta = OLD.vrsta AND a.datum = OLD.datum)
        OR a.otkupm1_auto_id = ANY (v_stavke);
    UPDATE otkupm1_palete p SET nalog = NEW.nalog, vrsta = NEW.vrsta, datum = NEW.datum,
                                komitent = CASE WHEN p.otkupm1_auto_id IS NULL THEN p.komitent ELSE NEW.komitent END
     WHERE (p.nalog = OLD.nalog AND p.vrsta = OLD.vrsta AND p.datum = OLD.datum)
        OR p.otkupm1_auto_id = ANY (v_stavke);
    RETURN NULL;
END;
$$;

-- Deferred to the commit: a row another workstation stored under the document while this
-- statement waited for the header is seen then, and moves too.
CREATE CONSTRAINT TRIGGER otkupm_stavke_prate_kljuc
    AFTER UPDATE OF dokument, vrsta, godina, nalog, datum, komitent ON public.otkupm
    DEFERRABLE INITIALLY DEFERRED
    FOR EACH ROW
    WHEN ((OLD.dokument, OLD.vrsta, OLD.godina, OLD.nalog, OLD.datum, OLD.komitent)
          IS DISTINCT FROM (NEW.dokument, NEW.vrsta, NEW.godina, NEW.nalog, NEW.datum, NEW.komitent))
    EXECUTE FUNCTION public.otkupm_novi_kljuc();

-- Deleting a purchase document takes its lines, their crate movements and allocations with it;
-- rows of another document that only share the journal number stay.
CREATE FUNCTION public.otkupm_brisanje() RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
    DELETE FROM amb_promet a
     WHERE a.otkupm1_auto_id IN (SELECT l.auto_id FROM otkupm1 l
                                  WHERE l.dokument = OLD.dokument AND l.vrsta = OLD.vrsta AND l.godina = OLD.godina)
        OR (a.nalog = OLD.nalog AND a.vrsta = OLD.vrsta AND a.datum = OLD.datum
            AND NOT EXISTS (SELECT 1 FROM otkupm1 l WHERE l.auto_id = a.otkupm1_auto_id));
    DELETE FROM otkupm1_palete p
     WHERE p.otkupm1_auto_id IN (SELECT l.auto_id FROM otkupm1 l
                                  WHERE l.dokument = OLD.dokument AND l.vrsta = OLD.vrsta AND l.godina = OLD.godina)
        OR (p.nalog = OLD.nalog AND p.vrsta = OLD.vrsta AND p.datum = OLD.datum
            AND NOT EXISTS (SELECT 1 FROM otkupm1 l WHERE l.auto_id = p.otkupm1_auto_id));
    DELETE FROM otkupm1 l
     WHERE l.dokument = OLD.dokument AND l.vrsta = OLD.vrsta AND l.godina = OLD.godina;
    RETURN NULL;
END;
$$;

CREATE CONSTRAINT TRIGGER otkupm_brisanje_stavki AFTER DELETE ON public.otkupm
    DEFERRABLE INITIALLY DEFERRED
    FOR EACH ROW EXECUTE FUNCTION public.otkupm_brisanje();

-- Goods processing. A number is refused while rows of another document stand under it: the
-- module's lines, or the stock module's rows (also a reversal's, and the stock header that a
-- deleted document leaves). A stored document is not renumbered while the stock module holds
-- rows under its number: those rows are that module's to move.
CREATE FUNCTION public.obr_rob_ima_redove(a_dokument text, a_vrsta text, a_godina integer) RETURNS boolean
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
    SELECT EXISTS (SELECT 1 FROM obr_rob WHERE dokument = a_dokument AND vrsta = a_vrsta AND godina = a_godina)
        OR EXISTS (SELECT 1 FROM obr_rob1 WHERE dokument = a_dokument AND vrsta = a_vrsta AND godina = a_godina)
        OR EXISTS (SELECT 1 FROM obr_rob2 WHERE dokument = a_dokument AND vrsta = a_vrsta AND godina = a_godina)
        OR EXISTS (SELECT 1 FROM obr_robi WHERE dokument = a_dokument AND vrsta = a_vrsta AND godina = a_godina)
        OR EXISTS (SELECT 1 FROM obr_robk WHERE dokument = a_dokument AND vrsta = a_vrsta AND godina = a_godina)
$$;

CREATE FUNCTION public.otkup_obr_rob_kljuc_cuvar() RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
    IF TG_OP = 'INSERT' OR (NEW.dokument, NEW.vrsta) IS DISTINCT FROM (OLD.dokument, OLD.vrsta) THEN
        PERFORM otkup_drzi_broj_obrade(NEW.dokument, NEW.vrsta);
    END IF;
    IF EXISTS (SELECT 1 FROM otkup_obr_rob h
                WHERE h.dokument = NEW.dokument AND h.vrsta = NEW.vrsta AND h.godina = NEW.godina
                  AND h.auto_id IS DISTINCT FROM NEW.auto_id) THEN
        RETURN NEW;
    END IF;
    IF TG_OP = 'UPDATE' THEN
        IF (NEW.dokument, NEW.vrsta, NEW.godina) IS NOT DISTINCT FROM (OLD.dokument, OLD.vrsta, OLD.godina) THEN
            RETURN NEW;
        END IF;
        IF obr_rob_ima_redove(OLD.dokument, OLD.vrsta, OLD.godina) THEN
            RAISE EXCEPTION 'Dokument se ne može prenumerisati dok za njega postoje podaci obrade u magacinu.'
                USING ERRCODE = 'OT003';
        END IF;
    END IF;
    -- rows under the number that no stored document owns, in any year (a reversal's are dated
    -- in the year of the reversal)
    IF EXISTS (SELECT 1 FROM (SELECT godina FROM obr_rob WHERE dokument = NEW.dokument AND vrsta = NEW.vrsta
                              UNION ALL SELECT godina FROM obr_rob1 WHERE dokument = NEW.dokument AND vrsta = NEW.vrsta
                              UNION ALL SELECT godina FROM obr_rob2 WHERE dokument = NEW.dokument AND vrsta = NEW.vrsta
                              UNION ALL SELECT godina FROM obr_robi WHERE dokument = NEW.dokument AND vrsta = NEW.vrsta
                              UNION ALL SELECT godina FROM obr_robk WHERE dokument = NEW.dokument AND vrsta = NEW.vrsta
                              UNION ALL SELECT godina FROM otkup_obr_rob2
                                         WHERE dokument = NEW.dokument AND vrsta = NEW.vrsta
                              UNION ALL SELECT godina FROM otkup_obr_rob_palete
                                         WHERE dokument = NEW.dokument AND vrsta = NEW.vrsta) r
                WHERE NOT EXISTS (SELECT 1 FROM otkup_obr_rob h
                                   WHERE h.dokument = NEW.dokument AND h.vrsta = NEW.vrsta AND h.godina = r.godina
                                     AND h.auto_id IS DISTINCT FROM NEW.auto_id)) THEN
        PERFORM otkup_odbij_broj();
    END IF;
    RETURN NEW;
END;
$$;

CREATE TRIGGER otkup_obr_rob_kljuc BEFORE INSERT OR UPDATE OF dokument, vrsta, godina ON public.otkup_obr_rob
    FOR EACH ROW EXECUTE FUNCTION public.otkup_obr_rob_kljuc_cuvar();

-- Deleting a processing document takes its consumed pallets and obtained goods with it; the
-- stock module's header stays (its lines are removed by the module's delete).
CREATE FUNCTION public.otkup_obr_rob_brisanje() RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
    DELETE FROM otkup_obr_rob2 WHERE dokument = OLD.dokument AND vrsta = OLD.vrsta AND godina = OLD.godina;
    DELETE FROM otkup_obr_rob_palete WHERE dokument = OLD.dokument AND vrsta = OLD.vrsta AND godina = OLD.godina;
    RETURN NULL;
END;
$$;

CREATE CONSTRAINT TRIGGER otkup_obr_rob_brisanje_stavki AFTER DELETE ON public.otkup_obr_rob
    DEFERRABLE INITIALLY DEFERRED
    FOR EACH ROW EXECUTE FUNCTION public.otkup_obr_rob_brisanje();

-- The lines follow a new number at the commit, for the same reason.
DROP TRIGGER otkup_obr_rob_stavke_prate_kljuc ON public.otkup_obr_rob;
CREATE CONSTRAINT TRIGGER otkup_obr_rob_stavke_prate_kljuc
    AFTER UPDATE OF dokument, vrsta, godina ON public.otkup_obr_rob
    DEFERRABLE INITIALLY DEFERRED
    FOR EACH ROW
    WHEN (OLD.dokument IS DISTINCT FROM NEW.dokument OR OLD.vrsta IS DISTINCT FROM NEW.vrsta
          OR OLD.godina IS DISTINCT FROM NEW.godina)
    EXECUTE FUNCTION public.otkup_obr_rob_novi_kljuc();

-- Processing documents and reversals share the number space of (dokument, vrsta): a number is
-- free when no document of either, nor a leftover row, uses it in any year. Whoever looks at a
-- number holds it until its commit, so two workstations never both find the same number free
-- (a reversal drawing it while a new document takes it).
CREATE FUNCTION public.otkup_drzi_broj_obrade(a_dokument text, a_vrsta text) RETURNS void
LANGUAGE sql VOLATILE
SET search_path = public, pg_temp
AS $$
    SELECT pg_advisory_xact_lock(hashtextextended('otkup_obr_rob:' || coalesce(a_vrsta, '') || ':'
                                                  || coalesce(a_dokument, ''), 0))
$$;

CREATE FUNCTION public.otkup_broj_obrade_slobodan(a_dokument text, a_vrsta text) RETURNS boolean
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM otkup_drzi_broj_obrade(a_dokument, a_vrsta);
    -- a fresh look after the wait: what the holder committed is seen
    RETURN NOT EXISTS (SELECT 1 FROM otkup_obr_rob WHERE dokument = a_dokument AND vrsta = a_vrsta)
       AND NOT EXISTS (SELECT 1 FROM otkup_obr_rob2 WHERE dokument = a_dokument AND vrsta = a_vrsta)
       AND NOT EXISTS (SELECT 1 FROM otkup_obr_rob_palete WHERE dokument = a_dokument AND vrsta = a_vrsta)
       AND NOT EXISTS (SELECT 1 FROM obr_rob WHERE dokument = a_dokument AND vrsta = a_vrsta)
       AND NOT EXISTS (SELECT 1 FROM obr_rob1 WHERE dokument = a_dokument AND vrsta = a_vrsta)
       AND NOT EXISTS (SELECT 1 FROM obr_rob2 WHERE dokument = a_dokument AND vrsta = a_vrsta)
       AND NOT EXISTS (SELECT 1 FROM obr_robi WHERE dokument = a_dokument AND vrsta = a_vrsta)
       AND NOT EXISTS (SELECT 1 FROM obr_robk WHERE dokument = a_dokument AND vrsta = a_vrsta);
END;
$$;
